import QtQuick
import QtQuick.Controls
import Tarnwell

// A dense outlined text field (radius 10) with an optional icon in front and optional
// prefix and suffix texts (a currency, "%") beside the typed text.
TextField {
    id: field
    property string leadingIcon
    property string prefixText
    property string suffixText
    property bool error: false
    // A text field is no Control: it has no `mirrored` of its own.
    readonly property bool mirrored: LayoutMirroring.enabled

    readonly property real startSpace: (leadingIcon !== "" ? 40 : 12) + (prefixText !== "" ? prefixLabel.implicitWidth + 4 : 0)
    readonly property real endSpace: 12 + (suffixText !== "" ? suffixLabel.implicitWidth + 4 : 0)

    implicitHeight: 44
    leftPadding: mirrored ? endSpace : startSpace
    rightPadding: mirrored ? startSpace : endSpace
    topPadding: 8
    bottomPadding: 8
    verticalAlignment: TextInput.AlignVCenter
    color: Theme.onSurface
    placeholderTextColor: Theme.alpha(Theme.mutedText, 0.6)
    selectByMouse: true

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 44
        radius: Theme.controlRadius
        color: "transparent"
        border.width: field.activeFocus ? 2 : 1
        border.color: field.error ? Theme.error : field.activeFocus ? Theme.primary : Theme.outline
        Icon {
            visible: field.leadingIcon !== ""
            name: field.leadingIcon
            size: 20
            color: Theme.mutedText
            anchors.verticalCenter: parent.verticalCenter
            x: field.mirrored ? parent.width - width - 12 : 12
        }
        Label {
            id: prefixLabel
            visible: field.prefixText !== ""
            text: field.prefixText
            font: field.font
            color: Theme.mutedText
            anchors.verticalCenter: parent.verticalCenter
            x: field.mirrored ? parent.width - width - (field.startSpace - implicitWidth - 4)
                              : field.startSpace - implicitWidth - 4
        }
        Label {
            id: suffixLabel
            visible: field.suffixText !== ""
            text: field.suffixText
            font: field.font
            color: Theme.mutedText
            anchors.verticalCenter: parent.verticalCenter
            x: field.mirrored ? 12 : parent.width - width - 12
        }
    }
}
