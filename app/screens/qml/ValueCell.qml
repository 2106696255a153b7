import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One label/value block of the detail cards.
ColumnLayout {
    id: root
    property string label
    property string value
    property string colour
    width: 250
    spacing: 2

    Item { implicitHeight: 4 }
    Label {
        text: root.label
        opacity: 0.7
        font.pixelSize: 12
        Layout.preferredWidth: 250
        elide: Text.ElideRight
    }
    Label {
        text: root.value
        font.pixelSize: 16
        font.weight: root.colour.length > 0 ? Font.Bold : Font.Normal
        color: root.colour.length > 0 ? root.colour : palette.text
        Layout.preferredWidth: 250
        wrapMode: Text.Wrap
    }
    Item { implicitHeight: 4 }
}
