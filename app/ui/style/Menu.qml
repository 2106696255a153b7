import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material as M
import Tarnwell

// Menus stand apart from the page: a tonal surface with a faint edge, kept inside the window.
M.Menu {
    id: control
    M.Material.background: Theme.surfaceContainer
    margins: 8
    topPadding: 8
    bottomPadding: 8
    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 40
        color: Theme.surfaceContainer
        radius: 4
        border.width: 1
        border.color: Theme.outlineVariant
    }
    T.Overlay.modal: Scrim {}
    T.Overlay.modeless: Scrim {}
}
