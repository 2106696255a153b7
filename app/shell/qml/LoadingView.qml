import QtQuick
import QtQuick.Controls

// Shown until the data has been read: a centred progress indicator and nothing else.
Item {
    objectName: "loadingView"
    BusyIndicator {
        anchors.centerIn: parent
        running: true
    }
}
