import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material as M
import Tarnwell

// A thin desktop scroll bar that widens a little under the pointer.
M.ScrollBar {
    id: control
    padding: 2
    contentItem: Rectangle {
        implicitWidth: control.interactive && (control.hovered || control.pressed) ? 8 : 6
        implicitHeight: control.interactive && (control.hovered || control.pressed) ? 8 : 6
        radius: 4
        color: Theme.alpha(Theme.onSurface, control.pressed ? 0.5 : control.hovered ? 0.4 : 0.28)
        opacity: control.policy === T.ScrollBar.AlwaysOn || (control.active && control.size < 1.0) ? 1.0 : 0.0
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
    background: Item {}
}
