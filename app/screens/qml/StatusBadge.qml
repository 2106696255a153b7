import QtQuick
import QtQuick.Controls

// A coloured status pill: the (translated) label in the badge colour on a faint fill.
Rectangle {
    id: badge

    property string label
    property color colour: "black"

    readonly property real maxWidth: 130
    implicitWidth: Math.min(maxWidth, text.implicitWidth + 20)
    implicitHeight: text.implicitHeight + 8
    radius: 20
    color: Qt.rgba(colour.r, colour.g, colour.b, 0.12)
    border.width: 1
    border.color: Qt.rgba(colour.r, colour.g, colour.b, 0.40)

    Label {
        id: text
        anchors.centerIn: parent
        width: Math.min(implicitWidth, badge.maxWidth - 20)
        text: badge.label
        color: badge.colour
        font.pixelSize: 12
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        elide: Text.ElideRight
        maximumLineCount: 2
    }
}
