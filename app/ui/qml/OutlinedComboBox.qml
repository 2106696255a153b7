import QtQuick
import QtQuick.Controls
import Tarnwell

// A dropdown drawn like the outlined text field (radius 10, 44 high); its menu is at most
// maxPopupHeight high and scrolls beyond that.
ComboBox {
    id: box
    property bool error: false
    property real maxPopupHeight: 420

    implicitHeight: 44
    topInset: 0
    bottomInset: 0
    // Nothing chosen shows an empty box, not the first item.
    displayText: currentIndex >= 0 ? currentText : ""

    background: Rectangle {
        implicitWidth: 160
        implicitHeight: 44
        radius: Theme.controlRadius
        color: "transparent"
        opacity: box.enabled ? 1 : 0.5
        border.width: box.activeFocus ? 2 : 1
        border.color: box.error ? Theme.error : box.activeFocus ? Theme.primary : Theme.outline
    }

    popup.height: Math.min(popup.contentItem.implicitHeight + popup.topPadding + popup.bottomPadding,
                           box.maxPopupHeight)
}
