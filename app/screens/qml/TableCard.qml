import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The on-screen card of a computed table (a TableCardModel).
Frame {
    id: root
    property var card: null
    padding: 0

    Label {
        visible: root.card !== null && root.card.empty
        text: root.card ? root.card.emptyText : ""
        opacity: 0.6
        padding: 12
    }

    Flickable {
        visible: root.card !== null && !root.card.empty
        implicitWidth: table.implicitWidth
        implicitHeight: table.implicitHeight
        width: parent.width
        height: table.implicitHeight
        contentWidth: table.implicitWidth
        flickableDirection: Flickable.HorizontalFlick
        clip: true

        GridLayout {
            id: table
            columns: root.card ? root.card.headers.length : 1
            columnSpacing: 24
            rowSpacing: 0

            Repeater {
                model: root.card ? root.card.headers : []
                delegate: Label {
                    required property string modelData
                    required property int index
                    text: modelData
                    font.bold: true
                    Layout.preferredHeight: 42
                    verticalAlignment: Text.AlignVCenter
                    Layout.alignment: root.card.numericColumns[index] ? Qt.AlignRight : Qt.AlignLeft
                    leftPadding: index === 0 ? 12 : 0
                    rightPadding: 12
                }
            }
            Repeater {
                model: root.card && !root.card.empty ? root.card.rows.length * root.card.headers.length : 0
                delegate: Label {
                    required property int index
                    readonly property int column: index % root.card.headers.length
                    text: root.card.rows[Math.floor(index / root.card.headers.length)][column]
                    Layout.minimumHeight: 38
                    verticalAlignment: Text.AlignVCenter
                    Layout.alignment: root.card.numericColumns[column] ? Qt.AlignRight : Qt.AlignLeft
                    leftPadding: column === 0 ? 12 : 0
                    rightPadding: 12
                }
            }
            Repeater {
                model: root.card && root.card.hasTotals ? root.card.totals : []
                delegate: Label {
                    required property string modelData
                    required property int index
                    text: modelData
                    font.bold: true
                    Layout.minimumHeight: 38
                    verticalAlignment: Text.AlignVCenter
                    Layout.alignment: root.card.numericColumns[index] ? Qt.AlignRight : Qt.AlignLeft
                    leftPadding: index === 0 ? 12 : 0
                    rightPadding: 12
                }
            }
        }
    }
}
