import QtQuick
import Tarnwell

// What lies under a modal popup: darkened by 32 % in both modes.
Rectangle {
    color: Theme.alpha("#000000", 0.32)
}
