import QtQuick
import QtQuick.Controls
import Tarnwell

// A status pill: the translated label in the badge colour on a 12 % fill, at most 130 wide.
Rectangle {
    id: badge
    property string label // English, as the badge function gives it
    property color colour: Theme.info

    implicitWidth: Math.min(130, text.implicitWidth + 20)
    implicitHeight: text.implicitHeight + 8
    radius: 20
    color: Theme.alpha(colour, 0.12)
    border.width: 1
    border.color: Theme.alpha(colour, 0.4)

    Label {
        id: text
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        text: Tr.t(badge.label)
        color: badge.colour
        font.pixelSize: 12
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
