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
    // The one body size of every field's text.
    font.pixelSize: Theme.bodySize

    // A long name ends in an ellipsis instead of being cut mid-glyph.
    contentItem: Label {
        leftPadding: box.mirrored ? 0 : 12
        rightPadding: box.mirrored ? 12 : 0
        text: box.displayText
        font: box.font
        color: Theme.onSurface
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignLeft
    }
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

    popup.background: Rectangle {
        color: Theme.surfaceContainer
        radius: 4
        border.width: 1
        border.color: Theme.outlineVariant
    }
    popup.height: Math.min(popup.contentItem.implicitHeight + popup.topPadding + popup.bottomPadding,
                           box.maxPopupHeight)
    // The menu is as wide as its longest option (the items' 16 px on each side and the
    // frame), never narrower than the box nor wider than the window; it grows toward the
    // box's trailing side.
    FontMetrics {
        id: optionMetrics
        font: box.font
    }
    readonly property real widestOption: {
        void Tr.revision
        void box.model
        let widest = 0
        for (let i = 0; i < box.count; ++i)
            widest = Math.max(widest, optionMetrics.advanceWidth(box.textAt(i)))
        return Math.ceil(widest)
    }
    popup.width: Math.max(box.width, Math.min(widestOption + 2 * 16 + 2,
                                              box.Window.width > 0 ? box.Window.width - 24 : Infinity))
    popup.x: box.mirrored ? box.width - popup.width : 0
}
