import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwell
import Tarnwell.Screens
import "../../ui/qml"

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
        visible: !root.model.deleted
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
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
                            required property var modelData
                            label: modelData.label
                            value: modelData.value
                            colour: modelData.colour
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
                            required property var modelData
                            label: modelData.label
                            value: modelData.value
                            colour: modelData.colour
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
                        required property var modelData
                        kind: "tonal"
                        iconName: modelData.icon
                        text: modelData.label
                        onClicked: root.model.runAction(modelData.index)
                    }
                }
                Repeater {
                    model: root.model.documentButtons
                    delegate: AppButton {
                        required property var modelData
                        kind: "outlined"
                        iconName: "print"
                        text: modelData.label
                        onClicked: root.model.printDocument(modelData.index)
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
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.topMargin: 20
                    spacing: 8
                    Label {
                        text: modelData.title
                        horizontalAlignment: Text.AlignLeft
                        font.pixelSize: Theme.subtitleSize
                        font.weight: Font.Bold
                        color: Theme.onSurface
                    }
                    TableCard {
                        card: modelData.card
                        Layout.fillWidth: true
                    }
                }
            }

            Repeater {
                model: root.model.childLists
                delegate: ColumnLayout {
                    id: childList
                    required property var modelData
                    Layout.fillWidth: true
                    Layout.topMargin: 20
                    spacing: 4
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            text: childList.modelData.title
                            horizontalAlignment: Text.AlignLeft
                            font.pixelSize: Theme.subtitleSize
                            font.weight: Font.Bold
                            color: Theme.onSurface
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        AppButton {
                            objectName: "addChild_" + childList.modelData.collection
                            kind: "text"
                            iconName: "add"
                            text: childList.modelData.addLabel
                            onClicked: root.model.addChild(childList.modelData.collection)
                        }
                    }
                    Label {
                        visible: childList.modelData.rows.length === 0
                        text: Tr.t("None yet.")
                        color: Theme.mutedText
                        padding: 8
                    }
                    Card {
                        visible: childList.modelData.rows.length > 0
                        Layout.fillWidth: true
                        padding: 0
                        topPadding: 4
                        bottomPadding: 4
                        Column {
                            width: parent.width
                            Repeater {
                                model: childList.modelData.rows
                                delegate: RecordListTile {
                                    required property var modelData
                                    width: parent.width
                                    recordId: modelData.id
                                    title: modelData.title
                                    summary: modelData.summary
                                    hasBadge: modelData.badgeLabel.length > 0
                                    badgeLabel: modelData.badgeLabel
                                    badgeColour: modelData.badgeColour.length > 0 ? modelData.badgeColour : Theme.info
                                    collectionIcon: childList.modelData.icon
                                    onOpenRequested: root.model.openChild(modelData.collection, modelData.id)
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
