import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwell

// One editor of the form page, chosen by the FieldEditor's kind: the label above it, the
// message (or the supporting text) below it.
ColumnLayout {
    id: root
    required property var editor
    readonly property string kind: editor.kind
    readonly property bool failed: editor.error.length > 0
    // Enter in a one-line field.
    signal submitted()
    spacing: 4

    // Gives the keyboard to this editor's control; false when it cannot take it.
    function takeFocus() {
        for (const control of [line, area, choice, dateBox, toggle]) {
            if (control.visible && control.enabled) {
                control.forceActiveFocus(Qt.TabFocusReason)
                return true
            }
        }
        return false
    }

    Label {
        text: root.editor.label
        visible: root.kind !== "toggle"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
        elide: Text.ElideRight
        font.pixelSize: Theme.captionSize
        font.weight: Font.Medium
        color: root.failed ? Theme.error : Theme.mutedText
    }

    OutlinedTextField {
        id: line
        objectName: "editor_" + root.editor.key
        visible: root.editor.typed && root.kind !== "multiline"
        Layout.fillWidth: true
        text: root.editor.text
        placeholderText: root.editor.hint
        prefixText: root.editor.prefix
        suffixText: root.editor.suffix
        error: root.failed
        inputMethodHints: root.editor.numeric ? Qt.ImhFormattedNumbersOnly
                        : root.kind === "phone" ? Qt.ImhDialableCharactersOnly
                        : root.kind === "email" ? Qt.ImhEmailCharactersOnly : Qt.ImhNone
        onTextEdited: root.editor.text = text
        onAccepted: root.submitted()
    }

    // Grows with its text up to four lines, then scrolls.
    Flickable {
        id: multi
        visible: root.kind === "multiline"
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(area.implicitHeight,
                                         area.topPadding + area.bottomPadding + 4 * fontInfo.lineSpacing)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        FontMetrics { id: fontInfo; font: area.font }
        // A bar stays while there is more than fits, so hidden lines are never a surprise.
        ScrollBar.vertical: ScrollBar { policy: multi.contentHeight > multi.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
        TextArea.flickable: TextArea {
            id: area
            objectName: "editor_" + root.editor.key + "_multiline"
            wrapMode: TextEdit.Wrap
            text: root.editor.text
            placeholderText: root.editor.hint
            placeholderTextColor: Theme.alpha(Theme.mutedText, 0.6)
            color: Theme.onSurface
            selectByMouse: true
            topPadding: 11
            bottomPadding: 11
            leftPadding: 12
            rightPadding: 12
            onTextChanged: if (activeFocus) root.editor.text = text
            // Tab leaves the field, as in every other editor, instead of typing a tab.
            Keys.onTabPressed: (event) => { nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason) }
            Keys.onBacktabPressed: (event) => { nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason) }
            // Unfocused, the field shows the start of its text, not the lines at the cursor.
            Component.onCompleted: cursorPosition = 0
            onActiveFocusChanged: if (!activeFocus) { cursorPosition = 0; multi.contentY = 0 }
            background: Rectangle {
                implicitHeight: 44
                radius: Theme.controlRadius
                color: "transparent"
                border.width: area.activeFocus ? 2 : 1
                border.color: root.failed ? Theme.error : area.activeFocus ? Theme.primary : Theme.outline
            }
        }
    }

    OutlinedComboBox {
        id: choice
        objectName: "editor_" + root.editor.key + "_choice"
        visible: root.kind === "choice" || root.kind === "ref"
        Layout.fillWidth: true
        model: root.editor.itemTexts
        currentIndex: root.editor.currentIndex
        enabled: root.editor.canOpen
        error: root.failed
        onActivated: (index) => root.editor.currentIndex = index
    }

    // The date box: the shown day and a calendar icon; a tap anywhere opens the picker.
    AbstractButton {
        id: dateBox
        objectName: "editor_" + root.editor.key + "_date"
        visible: root.kind === "date"
        Layout.fillWidth: true
        implicitHeight: 44
        hoverEnabled: true
        onClicked: picker.open()
        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        background: Rectangle {
            radius: Theme.controlRadius
            color: dateBox.hovered ? Theme.alpha(Theme.onSurface, 0.04) : "transparent"
            border.width: dateBox.activeFocus ? 2 : 1
            border.color: root.failed ? Theme.error : dateBox.activeFocus ? Theme.primary : Theme.outline
        }
        contentItem: RowLayout {
            spacing: 8
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 12
                text: root.editor.dateText
                horizontalAlignment: Text.AlignLeft
                color: Theme.onSurface
                elide: Text.ElideRight
            }
            Icon {
                Layout.rightMargin: 12
                name: "calendar_today"
                size: 20
                color: Theme.mutedText
            }
        }
        DatePickerDialog {
            id: picker
            firstDate: root.editor.firstDate
            lastDate: root.editor.lastDate
            initialDate: root.editor.pickerInitialDate
            hasChosenDate: root.editor.dateText !== ""
            onPicked: (year, month, day) => root.editor.pickDay(year, month + 1, day)
            // The keyboard goes back to this field, so the next Tab reaches the next one; once
            // the popup has given up the keyboard itself.
            onClosed: Qt.callLater(() => dateBox.forceActiveFocus(Qt.TabFocusReason))
        }
    }

    Switch {
        id: toggle
        objectName: "editor_" + root.editor.key + "_toggle"
        visible: root.kind === "toggle"
        text: root.editor.label
        padding: 0
        checked: root.editor.checked
        onToggled: root.editor.checked = checked
    }

    Label {
        text: root.failed ? root.editor.error : root.editor.supportingText
        visible: text.length > 0
        Layout.fillWidth: true
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        color: root.failed ? Theme.error : Theme.mutedText
        font.pixelSize: Theme.captionSize
    }
}
