import QtQuick
import QtQuick.Controls.Material as M
import Tarnwell

// Icon buttons show a clear ring while they have the keyboard focus.
M.ToolButton {
    id: control
    // Enter clicks the focused button, as Space does.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    FocusRing {
        target: control
        radius: Math.min(control.width, control.height) / 2
    }
}
