import QtQuick
import QtQuick.Controls
import Tarnwell

// A flat card: the surface colour, radius 14 and a faint 1-px border inside the edge.
Pane {
    id: card
    padding: 16
    background: Rectangle {
        color: Theme.surface
        radius: Theme.cardRadius
        border.width: 1
        border.color: Theme.cardBorder
    }
}
