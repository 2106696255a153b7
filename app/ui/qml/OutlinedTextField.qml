import QtQuick
import QtQuick.Controls
import Tarnwell

// A dense outlined text field (radius 10) with an optional icon in front.
TextField {
    id: field
    property string leadingIcon
    property bool error: false

    implicitHeight: 44
    leftPadding: leadingIcon !== "" && !mirrored ? 40 : 12
    rightPadding: leadingIcon !== "" && mirrored ? 40 : 12
    topPadding: 8
    bottomPadding: 8
    verticalAlignment: TextInput.AlignVCenter
    color: Theme.onSurface
    placeholderTextColor: Theme.mutedText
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
    }
}
