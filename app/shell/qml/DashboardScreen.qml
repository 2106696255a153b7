import QtQuick
import QtQuick.Controls
import Tarnwell

// The dashboard: the welcome block while every collection is empty, the tile grid and the
// definition's lists, all from a DashboardModel that follows the controller.
Item {
    id: root
    objectName: "dashboardScreen"
    // Selects a home destination by index ("Start with my own records" asks for 1).
    signal goTo(int index)

    DashboardModel {
        id: vm
        objectName: "dashboardModel"
        controller: App
    }
    Connections {
        target: Tr
        function onRevisionChanged() { vm.rebuild() }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentHeight: column.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            x: 20
            y: 20
            width: flick.width - 40
            spacing: 16

            // Welcome, with its buttons side by side, wrapping under each other when short.
            Column {
                objectName: "welcomeBlock"
                visible: vm.showWelcome
                width: parent.width
                spacing: 16
                topPadding: 24
                bottomPadding: 8
                EmptyStateMessage {
                    width: parent.width
                    icon: "directions_car"
                    title: vm.welcomeTitle
                    message: vm.welcomeMessage
                }
                // Centred as one row while it fits; each further button joins this Flow.
                Flow {
                    id: welcomeButtons
                    objectName: "welcomeButtons"
                    spacing: 12
                    anchors.horizontalCenter: parent.horizontalCenter
                    readonly property real rowWidth: {
                        let w = 0, n = 0
                        for (let i = 0; i < children.length; ++i)
                            if (children[i].visible) {
                                w += children[i].implicitWidth
                                ++n
                            }
                        return w + spacing * Math.max(0, n - 1)
                    }
                    width: Math.min(parent.width, rowWidth)
                    AppButton {
                        id: startButton
                        objectName: "startOwnRecordsButton"
                        text: Tr.t("Start with my own records")
                        iconName: "add"
                        onClicked: root.goTo(1)
                    }
                    AppButton {
                        objectName: "trySampleDataButton"
                        kind: "tonal"
                        text: Tr.t("Try with sample data")
                        iconName: "auto_awesome"
                        // One set, however often it is clicked while it runs.
                        enabled: !SampleData.running
                        onClicked: SampleData.add()
                    }
                }
            }

            // Tiles, 8 apart, as many columns as the width allows.
            Flow {
                id: grid
                objectName: "tileGrid"
                visible: vm.tileCount > 0
                width: parent.width
                spacing: 8
                readonly property real tileWidth: vm.tileWidthFor(width)
                Repeater {
                    model: vm.tiles
                    delegate: Card {
                        required property string label
                        required property string value
                        required property string colour
                        required property int index
                        objectName: "tile" + index
                        width: grid.tileWidth
                        padding: 16
                        contentItem: Column {
                            spacing: 6
                            Label {
                                objectName: "tileLabel"
                                text: label
                                width: parent.width
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                color: Theme.mutedText
                                font.pixelSize: Theme.bodySize
                            }
                            // Shrinks to fit a long value, never grows.
                            Label {
                                objectName: "tileValue"
                                text: value
                                width: parent.width
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 8
                                font.pixelSize: Theme.titleSize
                                font.weight: Font.Bold
                                maximumLineCount: 1
                                color: colour !== "" ? colour : Theme.onSurface
                            }
                        }
                    }
                }
            }

            Repeater {
                model: vm.lists
                delegate: Column {
                    id: listBlock
                    required property string title
                    required property string emptyText
                    required property var rows
                    required property string more
                    required property int index
                    objectName: "dashboardList" + index
                    width: column.width
                    spacing: 8
                    Label {
                        text: listBlock.title
                        font.weight: Font.Bold
                        font.pixelSize: Theme.subtitleSize
                        topPadding: 8
                    }
                    Label {
                        objectName: "listEmptyText"
                        visible: rowRepeater.count === 0
                        text: listBlock.emptyText
                        color: Theme.mutedText
                    }
                    Card {
                        visible: rowRepeater.count > 0
                        width: parent.width
                        padding: 0
                        contentItem: Column {
                            id: rowColumn
                            // The row that Tab reaches in this list; the arrows move it.
                            property int current: 0
                            function stepFocus(delta) {
                                const row = rowRepeater.itemAt(current + delta)
                                if (row)
                                    row.forceActiveFocus(Qt.TabFocusReason)
                            }
                            Repeater {
                                id: rowRepeater
                                model: listBlock.rows
                                delegate: RecordListTile {
                                    required recordId
                                    required title
                                    required summary
                                    required hasBadge
                                    required badgeLabel
                                    required badgeColour
                                    required property string collection
                                    required property string rowIcon
                                    required property int index
                                    objectName: "dashboardRow_" + recordId
                                    width: parent.width
                                    collectionIcon: rowIcon
                                    tabStop: index === Math.min(rowColumn.current, rowRepeater.count - 1)
                                    onFocusEntered: rowColumn.current = index
                                    onStepRequested: (delta) => rowColumn.stepFocus(delta)
                                    onOpenRequested: (id) => vm.openRecord(collection, id)
                                }
                            }
                            Label {
                                objectName: "listMore"
                                visible: listBlock.more !== ""
                                text: listBlock.more
                                color: Theme.mutedText
                                leftPadding: 16
                                topPadding: 8
                                bottomPadding: 12
                            }
                        }
                    }
                }
            }
        }
    }
}
