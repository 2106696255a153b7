import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material as M
import Tarnwell

// Dialogs on a tonal surface with large rounded corners, over a darkening scrim.
M.Dialog {
    id: control
    M.Material.background: Theme.surfaceContainerHigh
    M.Material.elevation: 6
    background: Rectangle {
        color: Theme.surfaceContainerHigh
        radius: 28
    }
    T.Overlay.modal: Scrim {}
    T.Overlay.modeless: Scrim {}
}
