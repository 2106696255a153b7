import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material as M

M.Drawer {
    T.Overlay.modal: Scrim {}
    T.Overlay.modeless: Scrim {}
}
