import QtQuick
import QtQuick.Controls
import Tarnwell

// A flat card: the surface colour, radius 14 and a faint 1-px border inside the edge.
Pane {
    id: card
    // A tinted card sets its own fill.
    property color color: Theme.surface
    padding: 16
    background: Rectangle {
        color: card.color
        radius: Theme.cardRadius
        border.width: 1
        border.color: Theme.cardBorder
    }
}
