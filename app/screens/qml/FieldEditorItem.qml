import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// One editor of the form page, chosen by the FieldEditor's kind.
ColumnLayout {
    id: root
    required property var editor
    spacing: 2

    Label {
        text: root.editor.label
        visible: root.editor.kind !== "toggle"
        opacity: 0.8
    }

    RowLayout {
        visible: root.editor.typed
        Layout.fillWidth: true
        Label { text: root.editor.prefix; visible: text.length > 0 }
        TextField {
            id: line
            visible: root.editor.kind !== "multiline"
            Layout.fillWidth: true
            text: root.editor.text
            placeholderText: root.editor.hint
            inputMethodHints: root.editor.numeric ? Qt.ImhFormattedNumbersOnly
                            : root.editor.kind === "phone" ? Qt.ImhDialableCharactersOnly
                            : root.editor.kind === "email" ? Qt.ImhEmailCharactersOnly : Qt.ImhNone
            onTextEdited: root.editor.text = text
        }
        TextArea {
            visible: root.editor.kind === "multiline"
            Layout.fillWidth: true
            Layout.maximumHeight: font.pixelSize * 4 * 1.5 + topPadding + bottomPadding
            wrapMode: TextEdit.Wrap
            text: root.editor.text
            placeholderText: root.editor.hint
            onTextChanged: if (activeFocus) root.editor.text = text
        }
        Label { text: root.editor.suffix; visible: text.length > 0 }
    }

    ComboBox {
        visible: root.editor.kind === "choice" || root.editor.kind === "ref"
        Layout.fillWidth: true
        model: root.editor.itemTexts
        currentIndex: root.editor.currentIndex
        enabled: root.editor.canOpen
        popup.height: Math.min(popup.contentItem.implicitHeight + popup.topPadding + popup.bottomPadding, 420)
        onActivated: (index) => root.editor.currentIndex = index
    }

    Button {
        visible: root.editor.kind === "date"
        Layout.fillWidth: true
        flat: true
        text: (root.editor.dateText.length > 0 ? root.editor.dateText : " ") + "   📅"
        onClicked: picker.open()
        DatePickerDialog {
            id: picker
            firstDate: root.editor.firstDate
            lastDate: root.editor.lastDate
            initialDate: root.editor.pickerInitialDate
            onPicked: (day) => root.editor.pickDate(day)
        }
    }

    Switch {
        visible: root.editor.kind === "toggle"
        text: root.editor.label
        padding: 0
        checked: root.editor.checked
        onToggled: root.editor.checked = checked
    }

    Label {
        text: root.editor.error.length > 0 ? root.editor.error : root.editor.supportingText
        visible: text.length > 0
        color: root.editor.error.length > 0 ? Material.color(Material.Red) : palette.text
        font.pixelSize: 12
    }
}
