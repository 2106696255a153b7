import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwell

// Asks for the sync password (and, on a device that has none, the account key). Checks
// nothing itself: set-up applies the rules.
Dialog {
    id: dialog
    objectName: "syncPasswordDialog"
    property bool reset: false
    property bool askAccountKey: false
    signal confirmed(string password, string accountKey, bool reset)

    function ask(newPassword) {
        reset = newPassword
        password.text = ""
        accountKey.text = ""
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(480, (parent ? parent.width : 480) - 48)
    onOpened: password.forceActiveFocus()
    background: Rectangle {
        color: Theme.surfaceContainerHigh
        radius: 28
    }
    header: Label {
        text: dialog.reset ? Tr.t("Set a new sync password") : Tr.t("Turn on sync")
        padding: 24
        bottomPadding: 0
        font.pixelSize: Theme.titleSize
        color: Theme.onSurface
        wrapMode: Text.Wrap
    }
    contentItem: ColumnLayout {
        spacing: 8
        Label {
            text: dialog.reset
                  ? Tr.t("The copy in the cloud is replaced with the records on this device. Your other devices will ask for the new password.")
                  : Tr.t("On your first device, choose a sync password. On your other devices, enter the same password. Your records are encrypted with it, so nobody else can read them, not even velmora.")
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.mutedText
            font.pixelSize: Theme.bodySize
        }
        Label {
            text: Tr.t("Sync password")
            Layout.topMargin: 8
            color: Theme.mutedText
            font.pixelSize: Theme.captionSize
        }
        OutlinedTextField {
            id: password
            objectName: "syncPasswordField"
            Layout.fillWidth: true
            echoMode: TextInput.Password
            passwordCharacter: "•"
            focus: true
            onAccepted: dialog.accept()
        }
        Label {
            text: Tr.t("At least 8 characters. Write it down: it cannot be recovered.")
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.mutedText
            font.pixelSize: Theme.captionSize
        }
        Label {
            visible: dialog.askAccountKey && !dialog.reset
            text: Tr.t("Account key")
            Layout.topMargin: 8
            color: Theme.mutedText
            font.pixelSize: Theme.captionSize
        }
        OutlinedTextField {
            id: accountKey
            objectName: "syncAccountKeyField"
            visible: dialog.askAccountKey && !dialog.reset
            Layout.fillWidth: true
        }
        Label {
            visible: accountKey.visible
            text: Tr.t("Leave it empty on your first device. On the others, enter the key shown there.")
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.mutedText
            font.pixelSize: Theme.captionSize
        }
    }
    // Cancel comes before the confirm button at the trailing end, for Tab as on screen.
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
                objectName: "syncCancelButton"
                kind: "text"
                text: Tr.t("Cancel")
                onClicked: dialog.reject()
            }
            AppButton {
                objectName: "syncConfirmButton"
                kind: "filled"
                text: dialog.reset ? Tr.t("Set new password") : Tr.t("Turn on")
                onClicked: dialog.accept()
            }
        }
    }
    onAccepted: {
        const typed = password.text
        password.text = ""
        dialog.confirmed(typed, accountKey.text, dialog.reset)
    }
    onRejected: password.text = ""
}
