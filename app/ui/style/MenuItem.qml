import QtQuick
import QtQuick.Controls.Material as M
import Tarnwell

// A checked item shows a check mark at its start, not a checkbox square.
M.MenuItem {
    id: control
    implicitHeight: 40
    indicator: Text {
        visible: control.checkable
        x: control.mirrored ? control.width - width - control.rightPadding : control.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        width: 24
        height: 24
        text: control.checked ? "check" : ""
        font.family: Theme.iconFontFamily
        font.pixelSize: 20
        color: Theme.primary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
