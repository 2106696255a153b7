import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tarnwell

// The list of one collection: toolbar (search, choice filter) above the rows.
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
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 16
            Layout.bottomMargin: 8
            spacing: 10

            TextField {
                id: searchField
                objectName: "searchField"
                width: 280
                placeholderText: listModel.searchHint
                selectByMouse: true
                onTextChanged: listModel.onSearchChanged(text)
            }

            ComboBox {
                id: filterBox
                objectName: "filterBox"
                visible: listModel.hasFilter
                width: Math.min(200, implicitWidth)
                model: listModel.filterOptions
                textRole: "text"
                valueRole: "value"
                currentIndex: listModel.filterIndex
                onActivated: listModel.onStatusFilterChanged(currentValue)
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

                delegate: RecordListTile {
                    width: ListView.view.width
                    collectionIcon: listModel.icon
                }
            }

            Column {
                id: emptyState
                objectName: "emptyState"
                visible: listView.count === 0
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 480)
                spacing: 8

                Label {
                    objectName: "emptyTitle"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: listModel.emptyTitle
                    font.pixelSize: 16
                    font.weight: Font.Medium
                }
                Label {
                    objectName: "emptyMessage"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: listModel.emptyMessage
                    font.pixelSize: 14
                    opacity: 0.7
                }
            }
        }
    }
}
