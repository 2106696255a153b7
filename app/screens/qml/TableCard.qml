import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwell
import "../../ui/qml"

// The on-screen card of a computed table (a TableCardModel): a heading row of 42, compact
// data rows, numeric columns right-aligned, the totals in bold; scrolls sideways when wider
// than the card. With no data rows only "Nothing to show yet." in a muted colour.
Item {
    id: root
    property var card: null
    readonly property bool hasRows: card !== null && !card.empty
    readonly property int columnCount: card ? card.headers.length : 0

    implicitHeight: hasRows ? frame.implicitHeight : emptyText.implicitHeight
    implicitWidth: hasRows ? frame.implicitWidth : emptyText.implicitWidth

    Label {
        id: emptyText
        visible: !root.hasRows
        text: root.card ? root.card.emptyText : ""
        color: Theme.mutedText
        topPadding: 4
        bottomPadding: 4
    }

    Card {
        id: frame
        visible: root.hasRows
        width: parent.width
        padding: 0
        implicitHeight: table.implicitHeight + 8

        Flickable {
            anchors.fill: parent
            anchors.topMargin: 4
            anchors.bottomMargin: 4
            contentWidth: Math.max(width, table.implicitWidth)
            contentHeight: table.implicitHeight
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.horizontal: ScrollBar { policy: table.implicitWidth > frame.width ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

            GridLayout {
                id: table
                width: Math.max(parent.width, implicitWidth)
                columns: Math.max(1, root.columnCount)
                columnSpacing: 24
                rowSpacing: 0

                Repeater {
                    model: root.hasRows ? root.card.headers : []
                    delegate: Label {
                        required property string modelData
                        required property int index
                        text: modelData
                        font.weight: Font.Bold
                        color: Theme.onSurface
                        Layout.preferredHeight: 42
                        Layout.fillWidth: index === root.columnCount - 1
                        verticalAlignment: Text.AlignVCenter
                        horizontalAlignment: root.card.numericColumns[index] ? Text.AlignRight : Text.AlignLeft
                        leftPadding: index === 0 ? 16 : 0
                        rightPadding: index === root.columnCount - 1 ? 16 : 0
                    }
                }
                Repeater {
                    model: root.hasRows ? root.card.rows.length * root.columnCount : 0
                    delegate: Label {
                        required property int index
                        readonly property int column: index % root.columnCount
                        text: root.card.rows[Math.floor(index / root.columnCount)][column]
                        color: Theme.onSurface
                        Layout.minimumHeight: 38
                        Layout.maximumHeight: 52
                        Layout.fillWidth: column === root.columnCount - 1
                        verticalAlignment: Text.AlignVCenter
                        horizontalAlignment: root.card.numericColumns[column] ? Text.AlignRight : Text.AlignLeft
                        leftPadding: column === 0 ? 16 : 0
                        rightPadding: column === root.columnCount - 1 ? 16 : 0
                    }
                }
                Repeater {
                    model: root.hasRows && root.card.hasTotals ? root.card.totals : []
                    delegate: Label {
                        required property string modelData
                        required property int index
                        text: modelData
                        font.weight: Font.Bold
                        color: Theme.onSurface
                        Layout.minimumHeight: 38
                        Layout.fillWidth: index === root.columnCount - 1
                        verticalAlignment: Text.AlignVCenter
                        horizontalAlignment: root.card.numericColumns[index] ? Text.AlignRight : Text.AlignLeft
                        leftPadding: index === 0 ? 16 : 0
                        rightPadding: index === root.columnCount - 1 ? 16 : 0
                    }
                }
            }
        }
    }
}
