import QtQuick
import Tarnwell

// A Material icon by name ("directions_car"), drawn with the icon font's ligatures.
Text {
    id: icon
    property string name
    property real size: 24

    text: name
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
