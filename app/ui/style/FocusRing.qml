import QtQuick
import QtQuick.Templates as T
import Tarnwell

// The keyboard focus mark: a 2-px ring in the primary colour just outside the control.
Rectangle {
    property T.Control target
    property real inset: 2
    visible: target && target.visualFocus
    x: -inset
    y: -inset
    width: target ? target.width + 2 * inset : 0
    height: target ? target.height + 2 * inset : 0
    color: "transparent"
    border.width: 2
    border.color: Theme.primary
    z: 10
}
