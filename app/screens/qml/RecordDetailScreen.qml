import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The detail screen over a RecordDetailModel.
Page {
    id: root
    required property var model

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                text: "‹"
                onClicked: root.model.back()
            }
            Label {
                text: root.model.title
                elide: Text.ElideRight
                Layout.fillWidth: true
                font.pixelSize: 20
            }
            ToolButton {
                visible: !root.model.deleted
                text: "✎"
                ToolTip.visible: hovered
                ToolTip.text: root.model.text("Edit")
                onClicked: root.model.edit()
            }
            ToolButton {
                visible: !root.model.deleted
                text: "🗑"
                ToolTip.visible: hovered
                ToolTip.text: root.model.text("Delete")
                onClicked: root.model.requestDelete()
            }
        }
    }

    Label {
        visible: root.model.deleted
        anchors.centerIn: parent
        text: root.model.text("Deleted")
        font.pixelSize: 20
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

            Label {
                visible: root.model.hasBadge
                text: root.model.badgeLabel
                color: root.model.badgeColour.length > 0 ? root.model.badgeColour : palette.text
                font.pixelSize: 12
                font.weight: Font.DemiBold
                padding: 4
                leftPadding: 10
                rightPadding: 10
                Layout.bottomMargin: 8
                background: Rectangle {
                    radius: 20
                    color: "transparent"
                    border.color: parent.color
                }
            }

            Frame {
                Layout.fillWidth: true
                padding: 16
                Flow {
                    width: parent.width
                    spacing: 16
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

            Frame {
                visible: root.model.hasComputed
                Layout.fillWidth: true
                Layout.topMargin: 8
                padding: 16
                background: Rectangle {
                    radius: 12
                    color: Qt.alpha(Material.accent, 0.35 * 0.3)
                }
                Flow {
                    width: parent.width
                    spacing: 16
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
                    delegate: Button {
                        required property var modelData
                        text: modelData.label
                        onClicked: root.model.runAction(modelData.index)
                    }
                }
                Repeater {
                    model: root.model.documentButtons
                    delegate: Button {
                        required property var modelData
                        text: "🖨 " + modelData.label
                        onClicked: root.model.printDocument(modelData.index)
                    }
                }
                Button {
                    visible: root.model.reminderVisible
                    text: root.model.text("WhatsApp reminder")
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
                        font.pixelSize: 16
                        font.bold: true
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
                    Layout.bottomMargin: 20
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            text: childList.modelData.title
                            font.pixelSize: 16
                            font.bold: true
                            Layout.fillWidth: true
                        }
                        Button {
                            flat: true
                            text: "+ " + childList.modelData.addLabel
                            onClicked: root.model.addChild(childList.modelData.collection)
                        }
                    }
                    Label {
                        visible: childList.modelData.rows.length === 0
                        text: root.model.text("None yet.")
                        opacity: 0.7
                        padding: 8
                    }
                    Frame {
                        visible: childList.modelData.rows.length > 0
                        Layout.fillWidth: true
                        padding: 0
                        ColumnLayout {
                            width: parent.width
                            spacing: 0
                            Repeater {
                                model: childList.modelData.rows
                                delegate: ItemDelegate {
                                    required property var modelData
                                    Layout.fillWidth: true
                                    text: modelData.title + (modelData.summary.length > 0 ? "\n" + modelData.summary : "")
                                    onClicked: root.model.openChild(modelData.collection, modelData.id)
                                    Label {
                                        anchors.right: parent.right
                                        anchors.rightMargin: 12
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: modelData.badgeLabel.length > 0 ? modelData.badgeLabel : "›"
                                        color: modelData.badgeColour.length > 0 ? modelData.badgeColour : palette.text
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
