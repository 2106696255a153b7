import QtQuick
import QtQuick.Controls
import Tarnwell

// A button in one of four kinds: "filled" (default), "tonal", "outlined" or "text".
// Radius 10, at least 48 by 48.
Button {
    id: button
    property string kind: "filled"
    property string iconName
    // The content colour; text buttons may set their own (for example a warning colour).
    property color contentColor: kind === "filled" ? Theme.onPrimary
                                : kind === "tonal" ? Theme.onSecondaryContainer
                                : Theme.primary

    implicitWidth: Math.max(Theme.minimumControlSize, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(Theme.minimumControlSize, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: kind === "text" ? 12 : (iconName !== "" ? 16 : 24)
    rightPadding: kind === "text" ? 12 : 24
    topPadding: 8
    bottomPadding: 8
    // The shape is the whole 48-high button: no inset above or below.
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    font.weight: Font.DemiBold
    hoverEnabled: true
    // Enter clicks the focused button, as Space does.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Row {
        spacing: 8
        opacity: button.enabled ? 1 : 0.38
        Icon {
            visible: button.iconName !== ""
            name: button.iconName
            size: 18
            color: button.enabled ? button.contentColor : Theme.onSurface
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            text: button.text
            font: button.font
            color: button.enabled ? button.contentColor : Theme.onSurface
            elide: Text.ElideRight
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Rectangle {
        implicitWidth: Theme.minimumControlSize
        implicitHeight: Theme.minimumControlSize
        radius: Theme.controlRadius
        color: !button.enabled ? (button.kind === "filled" || button.kind === "tonal" ? Theme.alpha(Theme.onSurface, 0.12) : "transparent")
             : button.kind === "filled" ? Theme.primary
             : button.kind === "tonal" ? Theme.secondaryContainer
             : "transparent"
        border.width: button.kind === "outlined" ? 1 : 0
        border.color: button.enabled ? Theme.outline : Theme.alpha(Theme.onSurface, 0.12)
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.contentColor
            opacity: button.pressed ? 0.12 : (button.hovered || button.visualFocus ? 0.08 : 0)
        }
        // The keyboard focus ring, 2 px outside the shape.
        Rectangle {
            objectName: "focusRing"
            visible: button.visualFocus
            anchors.fill: parent
            anchors.margins: -3
            radius: parent.radius + 3
            color: "transparent"
            border.width: 2
            border.color: Theme.primary
        }
    }
}
