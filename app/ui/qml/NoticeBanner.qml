import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwell

// A notice in a box: the danger colour for errors, the warning colour otherwise.
Rectangle {
    id: banner
    property string text // already translated
    property bool isError: false
    readonly property color tone: isError ? Theme.danger : Theme.warning

    implicitHeight: row.implicitHeight + 24
    implicitWidth: row.implicitWidth + 24
    radius: 10
    color: Theme.alpha(tone, 0.08)
    border.width: 1
    border.color: Theme.alpha(tone, 0.4)

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        Icon {
            objectName: "bannerIcon"
            name: banner.isError ? "error_outline" : "info_outline"
            size: 22
            color: banner.tone
            Layout.alignment: Qt.AlignVCenter
        }
        Label {
            text: banner.text
            wrapMode: Text.Wrap
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
        }
    }
}
