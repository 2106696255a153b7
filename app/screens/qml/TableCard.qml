import QtQuick
import QtQuick.Controls
import Tarnwell
import "../../ui/qml"

// The on-screen card of a computed table (a TableCardModel under a TableView): a heading row
// of 42, compact data rows, numeric columns right-aligned, the totals in bold; scrolls
// sideways when wider than the card, and the last column takes the width left over. With no
// data rows only "Nothing to show yet." in a muted colour.
Item {
    id: root
    property var card: null
    readonly property bool hasRows: card !== null && !card.empty
    readonly property int headerHeight: 42
    readonly property int rowHeight: 38
    readonly property int cellPadding: 16
    // TableView lays its columns out left to right only: right to left, the table is drawn
    // flipped and each cell flipped back, so the first column is on the right.
    readonly property bool mirrored: LayoutMirroring.enabled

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

    // Headers are drawn by the header view, so their widths are measured here.
    Label {
        id: headerFont
        visible: false
        font.weight: Font.Bold
    }
    FontMetrics {
        id: headerMetrics
        font: headerFont.font
    }

    Card {
        id: frame
        visible: root.hasRows
        width: parent.width
        padding: 0
        implicitHeight: root.headerHeight + table.implicitHeight + 8

        Item {
            id: body
            anchors.fill: parent
            transform: Scale { origin.x: body.width / 2; xScale: root.mirrored ? -1 : 1 }

            HorizontalHeaderView {
                id: header
                objectName: "tableCardHeader"
                y: 4
                width: parent.width
                height: root.headerHeight
                syncView: table
                clip: true
                interactive: false
                rowHeightProvider: function(row) { return root.headerHeight }
                // The header view passes only the display role to its delegates.
                delegate: Label {
                    required property string display
                    required property int column
                    text: display
                    font.weight: Font.Bold
                    color: Theme.onSurface
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: root.card && root.card.isNumericColumn(column) ? Text.AlignRight : Text.AlignLeft
                    leftPadding: column === (root.mirrored ? table.columns - 1 : 0) ? root.cellPadding : 0
                    rightPadding: column === (root.mirrored ? 0 : table.columns - 1) ? root.cellPadding : 0
                    transform: Scale { origin.x: width / 2; xScale: root.mirrored ? -1 : 1 }
                }
            }

            TableView {
                id: table
                objectName: "tableCardTable"
                y: header.y + header.height
                width: parent.width
                implicitHeight: rows * root.rowHeight
                height: implicitHeight
                model: root.hasRows ? root.card : null
                columnSpacing: 24
                rowSpacing: 0
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: Flickable.HorizontalFlick
                ScrollBar.horizontal: ScrollBar { policy: table.contentWidth > table.width ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
                onWidthChanged: forceLayout()

                function naturalWidth(column) {
                    const padding = (column === 0 ? root.cellPadding : 0) + (column === columns - 1 ? root.cellPadding : 0)
                    const title = root.card ? root.card.headerData(column, Qt.Horizontal) : ""
                    return Math.max(implicitColumnWidth(column), headerMetrics.advanceWidth(title) + padding)
                }
                rowHeightProvider: function(row) { return root.rowHeight }
                columnWidthProvider: function(column) {
                    const own = naturalWidth(column)
                    if (column !== columns - 1)
                        return own
                    let others = columnSpacing * (columns - 1)
                    for (let c = 0; c < columns - 1; ++c)
                        others += naturalWidth(c)
                    return Math.max(own, width - others)
                }

                delegate: Label {
                    required property string display
                    required property bool numeric
                    required property bool total
                    required property int column
                    text: display
                    font.weight: total ? Font.Bold : Font.Normal
                    color: Theme.onSurface
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: numeric ? Text.AlignRight : Text.AlignLeft
                    leftPadding: column === (root.mirrored ? table.columns - 1 : 0) ? root.cellPadding : 0
                    rightPadding: column === (root.mirrored ? 0 : table.columns - 1) ? root.cellPadding : 0
                    transform: Scale { origin.x: width / 2; xScale: root.mirrored ? -1 : 1 }
                }
            }
        }
    }
}
