import QtQuick
import QtQuick.Controls
import Tarnwell

// Shows the record screens that the page host opens: a stack of full-window pages over
// `base`, and the delete question. Short messages go to the application's snackbar.
Item {
    id: root
    property Component base: null
    readonly property alias depth: stack.depth
    readonly property alias currentPage: stack.currentItem

    StackView {
        id: stack
        objectName: "recordPageStack"
        anchors.fill: parent
        initialItem: root.base !== null ? root.base : emptyBase
    }
    Component { id: emptyBase; Item {} }

    // The file of each kind of page model's page (its pageType), beside this one in the
    // module; loaded at the first push, not with the stack.
    readonly property var pageFiles: ({
        "RecordDetailScreen": "RecordDetailScreen.qml",
        "RecordFormPage": "RecordFormPage.qml",
        "ReportScreen": "../../shell/qml/ReportScreen.qml"
    })

    Connections {
        target: RecordPages
        function onPagePushed(page) {
            stack.push(Qt.resolvedUrl(root.pageFiles[page.pageType]), { model: page })
        }
        function onPagePopped(page) {
            for (let i = stack.depth - 1; i > 0; --i) {
                const item = stack.get(i, StackView.DontLoad)
                if (item && item.model === page) {
                    // At once: the model goes away with the page, so no exit animation
                    // may still read it.
                    if (i === stack.depth - 1)
                        stack.pop(StackView.Immediate)
                    else
                        stack.pop(stack.get(i - 1, StackView.DontLoad), StackView.Immediate)
                    return
                }
            }
        }
        function onSnackbarRequested(text, milliseconds) {
            Snackbar.show(text)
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
        objectName: "confirmDialog"
        property int requestId: 0
        property bool answered: false
        modal: true
        anchors.centerIn: parent
        width: Math.min(480, root.width - 48)
        background: Rectangle {
            color: Theme.surfaceContainerHigh
            radius: 28
        }
        header: Label {
            text: question.title
            visible: text.length > 0
            padding: 24
            bottomPadding: 0
            font.pixelSize: Theme.titleSize
            color: Theme.onSurface
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        contentItem: Label {
            id: questionText
            objectName: "confirmText"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
            color: Theme.mutedText
            font.pixelSize: Theme.bodySize
        }
        // The keyboard is in the dialog when it opens (on its text, not on the button of
        // the last answer); the first Tab reaches Cancel, the safe answer, which comes
        // before the confirm button at the trailing end.
        focus: true
        onOpened: questionText.forceActiveFocus()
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
                    id: cancelButton
                    objectName: "cancelButton"
                    kind: "text"
                    onClicked: question.reject()
                }
                AppButton {
                    id: confirmButton
                    objectName: "confirmButton"
                    kind: "filled"
                    onClicked: question.accept()
                }
            }
        }
        onAccepted: { answered = true; RecordPages.answer(requestId, true) }
        onRejected: { answered = true; RecordPages.answer(requestId, false) }
        onClosed: if (!answered) RecordPages.answer(requestId, false)
    }
}
