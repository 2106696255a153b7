import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwell

// One report over a ReportScreenModel: the title bar with the print button, the
// description and the table. The table scrolls in both directions inside its card and
// makes only the rows on screen, so a report of any length opens at once.
Page {
    id: root
    required property var model
    Component.onDestruction: RecordPages.releasePage(root.model)
    readonly property var table: root.model.table
    readonly property bool hasRows: !table.empty
    readonly property int headerHeight: 42
    readonly property int rowHeight: 38
    readonly property int cellPadding: 16
    // TableView lays its columns out left to right only: right to left, the table is drawn
    // flipped and each cell flipped back, so the first column is on the right.
    readonly property bool flipped: LayoutMirroring.enabled

    background: Rectangle { color: Theme.pageBackground }

    header: Rectangle {
        implicitHeight: 64
        color: Theme.pageBackground
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            spacing: 8
            ToolButton {
                objectName: "reportBackButton"
                contentItem: Icon { name: root.mirrored ? "arrow_forward" : "arrow_back"; color: Theme.onSurface }
                ToolTip.visible: hovered
                ToolTip.text: Tr.t("Back")
                onClicked: root.model.back()
            }
            Label {
                objectName: "reportTitle"
                text: root.model.title
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
                font.pixelSize: Theme.titleSize
                color: Theme.onSurface
            }
            ToolButton {
                objectName: "reportPrintButton"
                contentItem: Icon { name: "print"; color: Theme.onSurface }
                ToolTip.visible: hovered
                ToolTip.text: Tr.t("Print or save PDF")
                onClicked: root.model.print()
            }
            ToolButton {
                objectName: "reportExportButton"
                contentItem: Icon { name: "download"; color: Theme.onSurface }
                ToolTip.visible: hovered
                ToolTip.text: Tr.t("Export CSV")
                onClicked: root.model.exportCsv()
            }
        }
    }

    Label {
        id: description
        objectName: "reportDescription"
        x: 20
        y: 4
        width: parent.width - 40
        text: root.model.description
        wrapMode: Text.Wrap
        color: Theme.mutedText
    }

    Label {
        objectName: "reportEmptyText"
        visible: !root.hasRows
        anchors.top: description.bottom
        anchors.topMargin: 16
        x: 20
        text: root.table.emptyText
        color: Theme.mutedText
    }

    // Widths of the columns, measured once from the header and the first rows.
    Label { id: boldFont; visible: false; font.weight: Font.Bold }
    Label { id: plainFont; visible: false }
    FontMetrics { id: boldMetrics; font: boldFont.font }
    FontMetrics { id: plainMetrics; font: plainFont.font }
    property var columnWidths: []
    function measureColumns() {
        const t = root.table
        const widths = []
        const rows = t.rowCount()
        const sample = Math.min(rows, 200)
        for (let c = 0; c < t.columnCount(); ++c) {
            let w = boldMetrics.advanceWidth(t.headerData(c, Qt.Horizontal))
            for (let r = 0; r < sample; ++r)
                w = Math.max(w, plainMetrics.advanceWidth(t.data(t.index(r, c))))
            if (rows > sample)
                w = Math.max(w, boldMetrics.advanceWidth(t.data(t.index(rows - 1, c))))
            widths.push(Math.ceil(w) + 2)
        }
        columnWidths = widths
        tableView.forceLayout()
    }
    Component.onCompleted: measureColumns()

    Card {
        id: frame
        objectName: "reportTableCard"
        visible: root.hasRows
        anchors.top: description.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        height: Math.min(root.headerHeight + tableView.rows * root.rowHeight + 8 + (tableView.scrollsSideways ? 10 : 0),
                         root.height - description.height - 4 - 16 - 20)
        padding: 0

        Item {
            id: body
            anchors.fill: parent
            transform: Scale { origin.x: body.width / 2; xScale: root.flipped ? -1 : 1 }

            HorizontalHeaderView {
                id: headerView
                objectName: "reportTableHeader"
                y: 4
                width: parent.width
                height: root.headerHeight
                syncView: tableView
                clip: true
                interactive: false
                rowHeightProvider: function(row) { return root.headerHeight }
                delegate: Label {
                    required property string display
                    required property int column
                    text: display
                    font.weight: Font.Bold
                    color: Theme.onSurface
                    verticalAlignment: Text.AlignVCenter
                    horizontalAlignment: root.table.isNumericColumn(column) ? Text.AlignRight : Text.AlignLeft
                    leftPadding: column === (root.flipped ? tableView.columns - 1 : 0) ? root.cellPadding : 0
                    rightPadding: column === (root.flipped ? 0 : tableView.columns - 1) ? root.cellPadding : 0
                    transform: Scale { origin.x: width / 2; xScale: root.flipped ? -1 : 1 }
                }
            }

            TableView {
                id: tableView
                objectName: "reportTable"
                y: headerView.y + headerView.height
                width: parent.width
                height: parent.height - y - 4
                model: root.hasRows ? root.table : null
                columnSpacing: 24
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                // Wider than the card: the bar stays, so the columns beyond its edge are no surprise.
                readonly property bool scrollsSideways: contentWidth > width + 0.5
                ScrollBar.horizontal: ScrollBar {
                    objectName: "reportTableScrollBar"
                    policy: tableView.scrollsSideways ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }
                onWidthChanged: forceLayout()
                rowHeightProvider: function(row) { return root.rowHeight }
                // Each column its natural width: the table stays together at the card's start.
                columnWidthProvider: function(column) {
                    const padding = (column === 0 ? root.cellPadding : 0) + (column === columns - 1 ? root.cellPadding : 0)
                    return (root.columnWidths[column] || 0) + padding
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
                    leftPadding: column === (root.flipped ? tableView.columns - 1 : 0) ? root.cellPadding : 0
                    rightPadding: column === (root.flipped ? 0 : tableView.columns - 1) ? root.cellPadding : 0
                    transform: Scale { origin.x: width / 2; xScale: root.flipped ? -1 : 1 }
                    elide: Text.ElideNone
                }
            }
        }
    }
}
