import QtQuick
import Tarnwell

// A Material icon by name ("directions_car"), drawn with the ligatures of the outlined
// symbols font. That font is outlined throughout, so "person_outline" is "person" there.
Text {
    id: icon
    property string name
    property real size: 24

    text: name.endsWith("_outline") ? name.slice(0, -8) : name
    font.family: Theme.iconFontFamily
    font.pixelSize: size
    font.weight: Font.Normal
    color: Theme.onSurface
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
    renderType: Text.QtRendering
}
