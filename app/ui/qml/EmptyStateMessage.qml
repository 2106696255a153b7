import QtQuick
import QtQuick.Controls
import Tarnwell

// Centred icon, title and message (texts already translated; the message may be empty).
Item {
    id: empty
    property string icon
    property string title
    property string message

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    // The unwrapped widths, measured apart from the labels: a wrapped label's implicit width
    // moves with its width in shaped scripts (Arabic, Devanagari), which made a binding loop.
    TextMetrics { id: titleMetrics; font: titleText.font; text: empty.title }
    TextMetrics { id: messageMetrics; font: messageText.font; text: empty.message }

    Column {
        id: column
        anchors.centerIn: parent
        width: Math.max(0, Math.min(Math.max(56, Math.ceil(titleMetrics.advanceWidth), Math.ceil(messageMetrics.advanceWidth)),
                                    empty.width - 32))
        spacing: 8
        Icon {
            name: empty.icon
            size: 56
            color: Theme.mutedText
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Label {
            id: titleText
            objectName: "emptyTitle"
            text: empty.title
            font.pixelSize: Theme.subtitleSize
            font.weight: Font.Medium
            width: column.width
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Label {
            id: messageText
            objectName: "emptyMessage"
            text: empty.message
            font.pixelSize: Theme.bodySize
            color: Theme.mutedText
            width: column.width
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            anchors.horizontalCenter: parent.horizontalCenter
        }
    }
}
