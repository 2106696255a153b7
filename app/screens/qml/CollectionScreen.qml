import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwell

// The list of one collection: toolbar (search, choice filter, New) above the rows.
Item {
    id: screen

    required property string collectionKey
    readonly property alias listModel: listModel
    readonly property alias searchField: searchField
    readonly property alias listView: listView

    CollectionListModel {
        id: listModel
        controller: App
        collectionKey: screen.collectionKey
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Flow {
            id: toolbar
            objectName: "collectionToolbar"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 16
            Layout.bottomMargin: 8
            spacing: 10

            // Items are 48 high, so the field and the dropdown sit centred beside the button.
            Item {
                width: 280
                height: Theme.minimumControlSize
                OutlinedTextField {
                    id: searchField
                    objectName: "searchField"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    leadingIcon: "search"
                    placeholderText: listModel.searchHint
                    onTextChanged: listModel.onSearchChanged(text)
                }
            }

            Item {
                visible: listModel.hasFilter
                width: filterBox.width
                height: Theme.minimumControlSize
                OutlinedComboBox {
                    id: filterBox
                    objectName: "filterBox"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(200, implicitWidth)
                    model: listModel.filterOptions
                    textRole: "text"
                    valueRole: "value"
                    currentIndex: listModel.filterIndex
                    onActivated: listModel.onStatusFilterChanged(currentValue)
                }
            }

            AppButton {
                objectName: "newRecordButton"
                kind: "filled"
                iconName: "add"
                text: listModel.newRecordLabel
                onClicked: listModel.createNewRecord()
            }

            ToolButton {
                id: moreButton
                objectName: "moreMenuButton"
                height: Theme.minimumControlSize
                contentItem: Icon { name: "more_vert"; color: Theme.onSurface }
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: Tr.t("More")
                onClicked: moreMenu.open()

                Menu {
                    id: moreMenu
                    objectName: "moreMenu"
                    y: moreButton.height
                    // The choice runs once the menu is gone: the file dialogs it opens wait
                    // for the user, and the menu would stay drawn behind them.
                    property string chosen
                    function choose(value) {
                        chosen = value
                        close()
                    }
                    onClosed: {
                        const value = chosen
                        chosen = ""
                        if (value !== "")
                            Qt.callLater(() => listModel.onMoreMenuSelected(value))
                    }
                    MenuItem {
                        objectName: "importMenuItem"
                        text: Tr.t("Import from CSV or Excel")
                        onTriggered: moreMenu.choose("import")
                    }
                    MenuItem {
                        objectName: "exportMenuItem"
                        text: Tr.t("Export CSV")
                        onTriggered: moreMenu.choose("export")
                    }
                }
            }
        }

        // Work that takes longer than a second shows itself, with a way to stop it.
        RowLayout {
            id: busyBar
            objectName: "busyBar"
            property bool shown: false
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            visible: shown && listModel.busyText !== ""
            spacing: 12

            Timer {
                interval: 1000
                running: listModel.busyText !== ""
                onRunningChanged: if (!running) busyBar.shown = false
                onTriggered: busyBar.shown = true
            }
            BusyIndicator {
                running: busyBar.visible
                Layout.preferredWidth: 32
                Layout.preferredHeight: 32
            }
            Label {
                Layout.fillWidth: true
                text: listModel.busyText
                font.pixelSize: Theme.bodySize
                color: Theme.onSurface
            }
            AppButton {
                objectName: "cancelBusyButton"
                kind: "text"
                text: Tr.t("Cancel")
                onClicked: listModel.cancelBusy()
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: listView
                objectName: "recordList"
                anchors.fill: parent
                clip: true
                // Rows are made as they scroll into view; no rows are made ahead in the
                // background, whose creation a search that empties the list would cut off.
                cacheBuffer: 0
                visible: count > 0
                model: listModel
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}
                // Tab reaches the current row, the arrows move it; the view keeps it made.
                function stepFocus(delta) {
                    const next = currentIndex + delta
                    if (next < 0 || next >= count)
                        return
                    currentIndex = next
                    positionViewAtIndex(next, ListView.Contain)
                    // The view gives its current row the keyboard itself, for no reason that
                    // shows the ring: taken back and given again as by Tab.
                    currentItem.focus = false
                    currentItem.forceActiveFocus(Qt.TabFocusReason)
                }

                delegate: RecordListTile {
                    required recordId
                    required title
                    required summary
                    required hasBadge
                    required badgeLabel
                    required badgeColour
                    required property int index
                    width: ListView.view.width
                    objectName: "recordRow_" + recordId
                    collectionIcon: listModel.icon
                    showDivider: index > 0
                    tabStop: ListView.isCurrentItem
                    onStepRequested: (delta) => listView.stepFocus(delta)
                    onOpenRequested: (id) => listModel.openRecordDetail(id)
                }
            }

            EmptyStateMessage {
                id: emptyState
                objectName: "emptyState"
                visible: listView.count === 0
                anchors.fill: parent
                icon: listModel.icon
                title: listModel.emptyTitle
                message: listModel.emptyMessage
            }
        }
    }
}
