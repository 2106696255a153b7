import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// The form page over a RecordFormModel; shown as a full-screen dialog page.
Page {
    id: root
    required property var model

    header: ToolBar {
        RowLayout {
            anchors.fill: parent
            anchors.rightMargin: 12
            ToolButton {
                text: "✕"
                onClicked: root.model.close()
            }
            Label {
                text: root.model.title
                elide: Text.ElideRight
                Layout.fillWidth: true
                font.pixelSize: 20
            }
            Button {
                text: root.model.saveLabel
                highlighted: true
                enabled: !root.model.saving
                onClicked: root.model.save()
            }
        }
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroll.availableWidth - 40
            x: 20
            y: 20
            spacing: 12

            Frame {
                visible: root.model.errorText.length > 0
                Layout.fillWidth: true
                background: Rectangle { color: Material.color(Material.Red, Material.Shade50); radius: 8 }
                Label {
                    anchors.fill: parent
                    text: root.model.errorText
                    color: Material.color(Material.Red, Material.Shade900)
                    wrapMode: Text.Wrap
                }
            }

            Flow {
                Layout.fillWidth: true
                Layout.bottomMargin: 20
                spacing: 16
                Repeater {
                    model: root.model.editors
                    delegate: FieldEditorItem {
                        required property var modelData
                        editor: modelData
                        width: modelData.width(root.width)
                    }
                }
            }
        }
    }
}
