import QtQuick
import QtQuick.Controls
import Tarnwell.Screens

// Shows the record screens that the page host opens: a stack of pages over `base`, the
// delete question and the snackbar. The home screen puts one over its content.
Item {
    id: root
    property Component base: null
    readonly property alias depth: stack.depth

    StackView {
        id: stack
        anchors.fill: parent
        initialItem: root.base !== null ? root.base : emptyBase
    }
    Component { id: emptyBase; Item {} }

    Connections {
        target: RecordPages
        function onPagePushed(page) {
            stack.push(page.pageUrl, { model: page })
        }
        function onPagePopped(page) {
            for (let i = stack.depth - 1; i > 0; --i) {
                const item = stack.get(i, StackView.DontLoad)
                if (item && item.model === page) {
                    if (i === stack.depth - 1)
                        stack.pop(StackView.Immediate)
                    else
                        stack.pop(stack.get(i - 1, StackView.DontLoad), StackView.Immediate)
                    return
                }
            }
        }
        function onSnackbarRequested(text, milliseconds) {
            snackText.text = text
            snackbar.open()
            snackTimer.interval = milliseconds
            snackTimer.restart()
        }
        function onConfirmRequested(requestId, title, text, cancelLabel, confirmLabel) {
            question.requestId = requestId
            question.title = title
            questionText.text = text
            cancelButton.text = cancelLabel
            confirmButton.text = confirmLabel
            question.answered = false
            question.open()
        }
    }

    Dialog {
        id: question
        property int requestId: 0
        property bool answered: false
        modal: true
        anchors.centerIn: parent
        contentItem: Label { id: questionText; wrapMode: Text.Wrap }
        footer: DialogButtonBox {
            Button {
                id: cancelButton
                flat: true
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                id: confirmButton
                highlighted: true
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: { answered = true; RecordPages.answer(requestId, true) }
        onRejected: { answered = true; RecordPages.answer(requestId, false) }
        onClosed: if (!answered) RecordPages.answer(requestId, false)
    }

    Popup {
        id: snackbar
        x: (root.width - width) / 2
        y: root.height - height - 24
        Label { id: snackText; wrapMode: Text.Wrap }
        Timer { id: snackTimer; onTriggered: snackbar.close() }
    }
}
