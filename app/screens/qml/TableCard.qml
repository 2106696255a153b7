import QtQuick
import QtQuick.Controls
import Tarnwell

// The on-screen card of a computed table (a TableCardModel under a TableView): a heading row
// of 42, compact data rows, numeric columns right-aligned, the totals in bold; scrolls
// sideways, with its bar showing, when wider than the card. Columns keep their natural
// widths, so the table stays together at the card's start. With no data rows only "Nothing to
// show yet." in a muted colour.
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

    // The card's 16 px inside its leading and trailing edge, in the reading direction.
    function startPadding(column) { return column === 0 ? cellPadding : 0 }
    function endPadding(column) { return card !== null && column === card.columnCount() - 1 ? cellPadding : 0 }

    // A cell's text at its start, or at its end for a numeric column. Each cell is drawn
    // flipped back, so the mirrored anchors put "start" on the right for right to left.
    component CellText: Text {
        property bool numeric: false
        property int column: 0
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: numeric ? undefined : parent.left
        anchors.right: numeric ? parent.right : undefined
        anchors.leftMargin: root.startPadding(column)
        anchors.rightMargin: root.endPadding(column)
        font.family: Theme.fontFamily
        font.pixelSize: Theme.bodySize
        color: Theme.onSurface
    }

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
        implicitHeight: root.headerHeight + table.implicitHeight + (table.scrollsSideways ? 14 : 8)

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
                delegate: Item {
                    required property string display
                    required property int column
                    implicitWidth: headerText.implicitWidth + root.startPadding(column) + root.endPadding(column)
                    implicitHeight: root.headerHeight
                    transform: Scale { origin.x: width / 2; xScale: root.mirrored ? -1 : 1 }
                    CellText {
                        id: headerText
                        text: parent.display
                        font.weight: Font.Bold
                        numeric: root.card !== null && root.card.isNumericColumn(parent.column)
                        column: parent.column
                    }
                }
            }

            TableView {
                id: table
                objectName: "tableCardTable"
                y: header.y + header.height
                width: parent.width
                implicitHeight: rows * root.rowHeight + (scrollsSideways ? 10 : 0)
                height: implicitHeight
                model: root.hasRows ? root.card : null
                columnSpacing: 24
                rowSpacing: 0
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                flickableDirection: Flickable.HorizontalFlick
                readonly property bool scrollsSideways: contentWidth > width + 0.5
                ScrollBar.horizontal: ScrollBar {
                    objectName: "tableCardScrollBar"
                    policy: table.scrollsSideways ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }
                // The plain wheel scrolls the page; Shift with the wheel (or a sideways wheel)
                // scrolls a wide table sideways.
                WheelHandler {
                    enabled: table.scrollsSideways
                    acceptedModifiers: Qt.ShiftModifier
                    onWheel: (event) => {
                        const delta = event.angleDelta.y !== 0 ? event.angleDelta.y : event.angleDelta.x
                        table.contentX = Math.max(0, Math.min(table.contentWidth - table.width, table.contentX - delta))
                    }
                }
                onWidthChanged: forceLayout()

                function naturalWidth(column) {
                    const padding = root.startPadding(column) + root.endPadding(column)
                    const title = root.card ? root.card.headerData(column, Qt.Horizontal) : ""
                    return Math.max(implicitColumnWidth(column), headerMetrics.advanceWidth(title) + padding)
                }
                rowHeightProvider: function(row) { return root.rowHeight }
                columnWidthProvider: function(column) { return naturalWidth(column) }

                delegate: Item {
                    required property string display
                    required property bool numeric
                    required property bool total
                    required property int column
                    implicitWidth: cellText.implicitWidth + root.startPadding(column) + root.endPadding(column)
                    implicitHeight: root.rowHeight
                    transform: Scale { origin.x: width / 2; xScale: root.mirrored ? -1 : 1 }
                    CellText {
                        id: cellText
                        text: parent.display
                        font.weight: parent.total ? Font.Bold : Font.Normal
                        numeric: parent.numeric
                        column: parent.column
                    }
                }
            }
        }
    }
}
