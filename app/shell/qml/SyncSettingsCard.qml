import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwell

// The settings screen's last section: what sync does, its state and its buttons.
Card {
    id: card
    objectName: "syncSettingsCard"
    required property SettingsViewModel model

    ColumnLayout {
        width: parent.width
        spacing: 8

        Label {
            text: Tr.t("Sync between your devices")
            font.weight: Font.Bold
            font.pixelSize: Theme.subtitleSize
            color: Theme.onSurface
        }
        Label {
            text: Tr.t("Keep this business the same in your browser, on your Windows PC and on your Android phone. Records are encrypted on the device before they are sent.")
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.mutedText
            font.pixelSize: Theme.bodySize
        }
        Label {
            objectName: "syncStatus"
            visible: card.model.syncOn
            text: card.model.syncStatus
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.onSurface
        }
        Label {
            objectName: "syncAccountKey"
            visible: card.model.syncOn && card.model.accountKey !== ""
            text: Tr.t("Account key for your other devices: {key}", { key: card.model.accountKey })
            Layout.fillWidth: true
            wrapMode: Text.WrapAnywhere
            color: Theme.mutedText
            font.pixelSize: Theme.captionSize
        }
        Label {
            objectName: "syncOffError"
            visible: !card.model.syncOn && card.model.syncError !== ""
            text: card.model.syncError
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            color: Theme.error
        }
        Flow {
            visible: card.model.syncOn
            Layout.fillWidth: true
            spacing: 8
            AppButton {
                objectName: "syncNowButton"
                kind: "tonal"
                iconName: "sync"
                text: Tr.t("Sync now")
                enabled: !card.model.syncing
                onClicked: card.model.syncNow()
            }
            AppButton {
                objectName: "turnOffSyncButton"
                kind: "outlined"
                text: Tr.t("Turn off on this device")
                onClicked: card.model.turnOffSync()
            }
            AppButton {
                objectName: "newSyncPasswordButton"
                kind: "text"
                text: Tr.t("Forgot the password? Set a new one")
                onClicked: dialog.ask(true)
            }
        }
        AppButton {
            objectName: "turnOnSyncButton"
            visible: !card.model.syncOn
            iconName: "sync"
            text: Tr.t("Turn on sync")
            onClicked: dialog.ask(false)
        }
    }

    SyncPasswordDialog {
        id: dialog
        askAccountKey: card.model.needsAccountKey
        onConfirmed: (password, accountKey, reset) => card.model.turnOnSync(password, accountKey, reset)
    }
}
