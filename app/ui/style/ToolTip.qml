import QtQuick
import QtQuick.Controls.Material as M
import Tarnwell

// Tooltips in the theme's inverse pair: dark on a light page, light on a dark one.
M.ToolTip {
    id: control
    // A quick fade: the pointer has already waited for the delay.
    enter: Transition { NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; duration: 120 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; duration: 120 } }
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
