import QtQuick
import QtQuick.Controls
import Tarnwell

// Shows the messages of the Snackbar singleton one at a time, four seconds each, at the
// bottom centre of the item it fills.
Item {
    id: host
    property string currentText
    property var queue: []

    function show(text) {
        if (bar.visible) {
            queue.push(text)
            return
        }
        currentText = text
        bar.visible = true
        timer.restart()
    }

    Connections {
        target: Snackbar
        function onShown(text) { host.show(text) }
    }

    Timer {
        id: timer
        interval: 4000
        onTriggered: {
            bar.visible = false
            if (host.queue.length > 0)
                host.show(host.queue.shift())
        }
    }

    Rectangle {
        id: bar
        objectName: "snackbar"
        visible: false
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 24
        width: Math.min(label.implicitWidth + 32, host.width - 32)
        height: label.implicitHeight + 28
        radius: 8
        color: Theme.inverseSurface
        Label {
            id: label
            anchors.fill: parent
            anchors.margins: 14
            text: host.currentText
            color: Theme.inverseOnSurface
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignVCenter
        }
    }
}
