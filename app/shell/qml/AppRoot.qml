import QtQuick
import QtQuick.Controls
import Tarnwell

Item {
    id: root
    Label {
        anchors.centerIn: parent
        text: App.loaded ? "Tarnwell" : "Loading…"
    }
}
