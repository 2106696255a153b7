import QtQuick
import QtQuick.Controls
import Tarnwell

// The header's offer of a newer version: nothing until the app id's check has found one,
// then an orange "Update" that opens the offer. The check runs once per process.
Item {
    id: root
    objectName: "updateButton"
    property string appId

    visible: check.available
    implicitWidth: visible ? button.implicitWidth : 0
    implicitHeight: visible ? button.implicitHeight : 0

    UpdateButtonModel {
        id: check
        appId: root.appId
    }

    AppButton {
        id: button
        objectName: "updateAction"
        anchors.centerIn: parent
        kind: "text"
        iconName: "system_update"
        contentColor: "#FF9800"
        text: Tr.t("Update")
        onClicked: dialog.open()
    }

    Dialog {
        id: dialog
        objectName: "updateDialog"
        anchors.centerIn: Overlay.overlay
        width: Math.max(240, Math.min(480, (Overlay.overlay ? Overlay.overlay.width : 528) - 48))
        modal: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle {
            color: Theme.surfaceContainerHigh
            radius: 28
        }
        header: Label {
            text: Tr.t("Update available")
            padding: 24
            bottomPadding: 0
            font.pixelSize: Theme.titleSize
            color: Theme.onSurface
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        contentItem: Item {
            implicitHeight: offerText.implicitHeight
            Label {
                id: offerText
                objectName: "updateDialogText"
                width: parent.width
                text: Tr.t("Version {v} is ready (you have {cur}). Download and install it over this one.",
                           { v: check.version, cur: check.builtInVersion })
                // Wrapped only while shown: a closed dialog has no room to lay out in.
                wrapMode: dialog.visible ? Text.Wrap : Text.NoWrap
                horizontalAlignment: Text.AlignLeft
                color: Theme.mutedText
                font.pixelSize: Theme.bodySize
            }
        }
        // The keyboard is in the dialog when it opens (on its text, not on the button used
        // last); "Later" comes before the download button at the trailing end, for Tab as
        // on screen.
        focus: true
        onOpened: offerText.forceActiveFocus()
        footer: Item {
            implicitWidth: answers.implicitWidth
            implicitHeight: answers.implicitHeight
            Row {
                id: answers
                anchors.right: parent.right
                spacing: 8
                padding: 16
                leftPadding: 24
                rightPadding: 24
                AppButton {
                    objectName: "laterButton"
                    kind: "text"
                    text: Tr.t("Later")
                    onClicked: dialog.close()
                }
                AppButton {
                    objectName: "downloadUpdateButton"
                    kind: "filled"
                    text: Tr.t("Download update")
                    onClicked: {
                        dialog.close()
                        check.downloadUpdate()
                    }
                }
            }
        }
    }
}
