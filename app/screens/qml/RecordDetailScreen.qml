import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwell

// The detail screen over a RecordDetailModel: badge, field card, computed card, buttons,
// detail sections and child lists; "Deleted" once the record is gone.
Page {
    id: root
    required property var model
    // The model outlives this page: the host frees it only once the page is gone, so no
    // binding here ever reads a deleted model.
    Component.onDestruction: RecordPages.releasePage(root.model)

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
                objectName: "detailBackButton"
                contentItem: Icon { name: root.mirrored ? "arrow_forward" : "arrow_back"; color: Theme.onSurface }
                ToolTip.visible: hovered
                ToolTip.text: Tr.t("Back")
                onClicked: root.model.back()
            }
            Label {
                objectName: "detailTitle"
                text: root.model.deleted ? "" : root.model.title
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                Layout.fillWidth: true
                font.pixelSize: Theme.titleSize
                color: Theme.onSurface
            }
            ToolButton {
                objectName: "detailEditButton"
                visible: !root.model.deleted
                contentItem: Icon { name: "edit"; color: Theme.onSurface }
                ToolTip.visible: hovered
                ToolTip.text: Tr.t("Edit")
                onClicked: root.model.edit()
            }
            ToolButton {
                objectName: "detailDeleteButton"
                visible: !root.model.deleted
                contentItem: Icon { name: "delete_outline"; color: Theme.onSurface }
                ToolTip.visible: hovered
                ToolTip.text: Tr.t("Delete")
                onClicked: root.model.requestDelete()
            }
        }
    }

    EmptyStateMessage {
        objectName: "detailDeleted"
        visible: root.model.deleted
        anchors.fill: parent
        icon: root.model.icon
        title: Tr.t("Deleted")
        message: ""
    }

    ScrollView {
        id: scroll
        objectName: "detailScroll"
        visible: !root.model.deleted
        anchors.fill: parent
        contentWidth: availableWidth
        // 20 px on every side, below the last card as well.
        contentHeight: body.implicitHeight + 40

        ColumnLayout {
            id: body
            x: 20
            y: 20
            width: scroll.availableWidth - 40
            spacing: 0

            StatusBadge {
                objectName: "detailBadge"
                visible: root.model.hasBadge
                text: root.model.badgeLabel
                colour: root.model.hasBadge && root.model.badgeColour.length > 0 ? root.model.badgeColour : Theme.info
                Layout.maximumWidth: 130
                Layout.bottomMargin: 12
            }

            Card {
                objectName: "fieldCard"
                Layout.fillWidth: true
                padding: 16
                Flow {
                    width: parent.width
                    spacing: 0
                    Repeater {
                        model: root.model.fieldCells
                        delegate: ValueCell {
                            required label
                            required value
                            required colour
                        }
                    }
                }
            }

            Card {
                objectName: "computedCard"
                visible: root.model.hasComputed
                Layout.fillWidth: true
                Layout.topMargin: 12
                padding: 16
                color: Theme.alpha(Theme.primaryContainer, 0.35)
                Flow {
                    width: parent.width
                    spacing: 0
                    Repeater {
                        model: root.model.computedCells
                        delegate: ValueCell {
                            required label
                            required value
                            required colour
                        }
                    }
                }
            }

            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 10
                Repeater {
                    model: root.model.actionButtons
                    delegate: AppButton {
                        required text
                        required iconName
                        required property int actionIndex
                        kind: "tonal"
                        onClicked: root.model.runAction(actionIndex)
                    }
                }
                Repeater {
                    model: root.model.documentButtons
                    delegate: AppButton {
                        required text
                        required property int documentIndex
                        kind: "outlined"
                        iconName: "print"
                        onClicked: root.model.printDocument(documentIndex)
                    }
                }
                AppButton {
                    objectName: "reminderButton"
                    visible: root.model.reminderVisible
                    kind: "outlined"
                    iconName: "chat"
                    text: Tr.t("WhatsApp reminder")
                    onClicked: root.model.openReminder()
                }
            }

            Repeater {
                model: root.model.sections
                delegate: ColumnLayout {
                    id: section
                    required property string title
                    required property var card
                    Layout.fillWidth: true
                    Layout.topMargin: 20
                    spacing: 8
                    Label {
                        text: section.title
                        horizontalAlignment: Text.AlignLeft
                        font.pixelSize: Theme.subtitleSize
                        font.weight: Font.Bold
                        color: Theme.onSurface
                    }
                    TableCard {
                        card: section.card
                        Layout.fillWidth: true
                    }
                }
            }

            Repeater {
                model: root.model.childLists
                delegate: ColumnLayout {
                    id: childList
                    required property string collection
                    required property string title
                    required property string addLabel
                    required property string icon
                    required property var rows
                    Layout.fillWidth: true
                    Layout.topMargin: 20
                    spacing: 4
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            text: childList.title
                            horizontalAlignment: Text.AlignLeft
                            font.pixelSize: Theme.subtitleSize
                            font.weight: Font.Bold
                            color: Theme.onSurface
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        AppButton {
                            objectName: "addChild_" + childList.collection
                            kind: "text"
                            iconName: "add"
                            text: childList.addLabel
                            onClicked: root.model.addChild(childList.collection)
                        }
                    }
                    Label {
                        visible: childList.rows.count === 0
                        text: Tr.t("None yet.")
                        color: Theme.mutedText
                        padding: 8
                    }
                    Card {
                        visible: childList.rows.count > 0
                        Layout.fillWidth: true
                        padding: 0
                        topPadding: 4
                        bottomPadding: 4
                        Column {
                            id: childRows
                            width: parent.width
                            // The row that Tab reaches in this list; the arrows move it.
                            property int current: 0
                            function stepFocus(delta) {
                                const row = childRepeater.itemAt(current + delta)
                                if (row)
                                    row.forceActiveFocus(Qt.TabFocusReason)
                            }
                            Repeater {
                                id: childRepeater
                                model: childList.rows
                                delegate: RecordListTile {
                                    required recordId
                                    required title
                                    required summary
                                    required hasBadge
                                    required badgeLabel
                                    required badgeColour
                                    required property string collection
                                    required property int index
                                    objectName: "childRow_" + recordId
                                    width: parent.width
                                    collectionIcon: childList.icon
                                    tabStop: index === Math.min(childRows.current, childRepeater.count - 1)
                                    onFocusEntered: childRows.current = index
                                    onStepRequested: (delta) => childRows.stepFocus(delta)
                                    onOpenRequested: (id) => root.model.openChild(collection, id)
                                }
                            }
                        }
                    }
                }
            }

            Item { Layout.preferredHeight: 20 }
        }
    }
}
