import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwell

// The Settings destination: language, business details, the decimals switch, the data
// buttons and the sync card, in one scrolling column of at most 640 pixels.
Item {
    id: root
    objectName: "settingsScreen"

    SettingsViewModel {
        id: vm
        objectName: "settingsViewModel"
        controller: App
        onMessageShown: (text) => Snackbar.show(text)
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            x: Math.max(20, (scroll.availableWidth - width) / 2)
            y: 20
            width: Math.min(640, scroll.availableWidth - 40)
            spacing: 12

            Label {
                objectName: "languageHeading"
                text: Tr.t("Language")
                font.pixelSize: Theme.subtitleSize
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            OutlinedComboBox {
                id: language
                objectName: "languageChoice"
                Layout.fillWidth: true
                model: Tr.languageOptions
                textRole: "nativeName"
                valueRole: "code"
                currentIndex: {
                    const options = Tr.languageOptions
                    for (let i = 0; i < options.length; ++i)
                        if (options[i].code === Tr.language)
                            return i
                    return -1
                }
                onActivated: (index) => vm.chooseLanguage(Tr.languageOptions[index].code)
            }
            Label {
                text: Tr.t("Printed documents stay in English so they can be read by customers and banks everywhere.")
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: Theme.mutedText
                font.pixelSize: Theme.captionSize
            }

            Label {
                text: Tr.t("Business details")
                Layout.topMargin: 12
                font.pixelSize: Theme.subtitleSize
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            Label {
                text: Tr.t("Printed at the top of receipts, statements and reports.")
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: Theme.mutedText
                font.pixelSize: Theme.captionSize
            }

            Repeater {
                model: [
                    { key: "business", label: "Business name", hint: "" },
                    { key: "address", label: "Address", hint: "" },
                    { key: "phone", label: "Phone", hint: "" },
                    { key: "currency", label: "Currency symbol", hint: "Rs, $, AED, ₹, €" },
                    { key: "footer", label: "Note at the bottom of documents", hint: "Thank you for your business." }
                ]
                delegate: ColumnLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 4
                    Label {
                        text: Tr.t(modelData.label)
                        color: Theme.mutedText
                        font.pixelSize: Theme.captionSize
                    }
                    OutlinedTextField {
                        objectName: "setting_" + modelData.key
                        Layout.fillWidth: true
                        placeholderText: modelData.hint === "" ? "" : Tr.t(modelData.hint)
                        text: vm[modelData.key]
                        onTextEdited: vm[modelData.key] = text
                    }
                }
            }

            Switch {
                objectName: "twoDecimalsSwitch"
                text: Tr.t("Show 2 decimal places")
                padding: 0
                checked: vm.twoDecimals
                onToggled: vm.twoDecimals = checked
            }
            AppButton {
                objectName: "saveSettingsButton"
                text: Tr.t("Save")
                onClicked: vm.save()
            }

            Label {
                text: Tr.t("Your data")
                Layout.topMargin: 12
                font.pixelSize: Theme.subtitleSize
                font.weight: Font.Bold
                color: Theme.onSurface
            }
            Label {
                text: Tr.t("Everything stays on this device. Make a backup regularly and keep it somewhere safe.")
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: Theme.mutedText
                font.pixelSize: Theme.captionSize
            }
            Flow {
                Layout.fillWidth: true
                spacing: 8
                AppButton {
                    objectName: "saveBackupButton"
                    kind: "tonal"
                    iconName: "save"
                    text: Tr.t("Save backup")
                    onClicked: vm.saveBackup()
                }
                AppButton {
                    objectName: "restoreBackupButton"
                    kind: "tonal"
                    iconName: "restore"
                    text: Tr.t("Restore backup")
                    onClicked: vm.restoreBackup()
                }
                AppButton {
                    objectName: "sampleDataButton"
                    kind: "outlined"
                    iconName: "auto_awesome"
                    text: Tr.t("Add sample data")
                    // The dashboard's runner: one set, however often it is clicked while it runs.
                    enabled: !SampleData.running
                    onClicked: SampleData.add()
                }
            }

            SyncSettingsCard {
                Layout.fillWidth: true
                Layout.topMargin: 12
                Layout.bottomMargin: 20
                model: vm
            }
        }
    }
}
