import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwell

// The form page over a RecordFormModel; shown full-window like a full-screen dialog: a
// close button, the title and the save button 12 px from the trailing edge.
Page {
    id: root
    required property var model
    // The model outlives this page: the host frees it only once the page is gone, so no
    // binding here ever reads a deleted model.
    Component.onDestruction: RecordPages.releasePage(root.model)

    background: Rectangle { color: Theme.pageBackground }
    // Room for the bar, drawn at the top of the page above the content.
    topPadding: 64

    // The first editor that can take the keyboard has it when the form opens, unless the
    // user has already clicked into the form while it slid in.
    function focusFirstEditor() {
        for (let item = root.Window.activeFocusItem; item; item = item.parent)
            if (item === scroll)
                return
        for (let i = 0; i < editors.count; ++i) {
            const item = editors.itemAt(i)
            if (item && item.takeFocus())
                return
        }
    }
    Component.onCompleted: Qt.callLater(focusFirstEditor)
    StackView.onActivated: focusFirstEditor()

    // Enter in a one-line field saves, as the save button does; Escape closes the page as
    // its close button does (an open dropdown or picker takes Escape for itself first).
    function save() {
        if (!root.model.saving)
            root.model.save()
    }
    Keys.onEscapePressed: root.model.close()

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            width: scroll.availableWidth - 40
            x: 20
            y: 20
            spacing: 12

            NoticeBanner {
                objectName: "formErrorBanner"
                visible: root.model.errorText.length > 0
                text: root.model.errorText
                isError: true
                Layout.fillWidth: true
            }

            Flow {
                Layout.fillWidth: true
                Layout.bottomMargin: 20
                spacing: 16
                Repeater {
                    id: editors
                    model: root.model.editors
                    delegate: FieldEditorItem {
                        required property var modelData
                        editor: modelData
                        width: modelData.width(root.width)
                        onSubmitted: root.save()
                    }
                }
            }
        }
    }
    // The bar is the page's last child and lists Save before the close button (laid out
    // from the trailing edge), so Tab runs through the fields, then Save, then close:
    // no stray key after typing closes the form.
    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        y: -height
        height: 64
        color: Theme.pageBackground
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 12
            spacing: 8
            layoutDirection: Qt.RightToLeft
            AppButton {
                objectName: "formSaveButton"
                kind: "filled"
                text: root.model.saveLabel
                enabled: !root.model.saving
                onClicked: root.save()
            }
            Label {
                objectName: "formTitle"
                text: root.model.title
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                Layout.fillWidth: true
                font.pixelSize: Theme.titleSize
                color: Theme.onSurface
            }
            ToolButton {
                objectName: "formCloseButton"
                contentItem: Icon { name: "close"; color: Theme.onSurface }
                ToolTip.visible: hovered
                ToolTip.text: Tr.t("Close")
                onClicked: root.model.close()
            }
        }
    }
}
