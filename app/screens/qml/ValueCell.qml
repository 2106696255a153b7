import QtQuick
import QtQuick.Controls
import Tarnwell

// One label/value block of the detail cards: 250 wide, 6 above and below, followed by the
// 16 px gap to its neighbour on the line; a coloured value is drawn in weight 700.
Item {
    id: root
    property string label // translated
    property string value // "—" when empty
    property string colour // empty for the normal colour
    readonly property bool coloured: colour.length > 0

    implicitWidth: 250 + 16
    implicitHeight: column.implicitHeight + 12

    Column {
        id: column
        y: 6
        width: 250
        x: root.LayoutMirroring.enabled ? root.width - width : 0
        spacing: 2
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: root.label
            font.pixelSize: Theme.captionSize
            font.weight: Font.Medium
            color: Theme.mutedText
            elide: Text.ElideRight
        }
        Label {
            objectName: "cellValue"
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            // A long amount wraps between digit groups, never inside one, and never between
            // its currency and its digits.
            text: root.value.replace(/(\d),(?=\d)/g, "$1,\u200B").replace(/(\S) (?=-?\d)/g, "$1\u00A0")
            font.pixelSize: Theme.subtitleSize
            font.weight: root.coloured ? Font.Bold : Font.Normal
            color: root.coloured ? root.colour : Theme.onSurface
            wrapMode: Text.Wrap
        }
    }
}
