import QtQuick
import QtQuick.Controls.Material as M
import Tarnwell

// Tooltips in the theme's inverse pair: dark on a light page, light on a dark one.
M.ToolTip {
    id: control
    contentItem: Text {
        text: control.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        wrapMode: Text.Wrap
        color: Theme.inverseOnSurface
    }
    background: Rectangle {
        implicitHeight: 24
        color: Theme.inverseSurface
        radius: 4
    }
}
