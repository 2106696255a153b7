import QtQuick
import QtQuick.Controls
import Tarnwell

// A status pill: the translated label in the badge colour on a 12 % fill, at most 130 wide.
// Callers holding an already translated text set `text` instead of `label`.
Rectangle {
    id: badge
    property string label // English, as the badge function gives it
    property string text: Tr.t(label)
    property color colour: Theme.info

    implicitWidth: Math.min(130, caption.implicitWidth + 20)
    implicitHeight: caption.implicitHeight + 8
    radius: 20
    color: Theme.alpha(colour, 0.12)
    border.width: 1
    border.color: Theme.alpha(colour, 0.4)

    Label {
        id: caption
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.topMargin: 4
        anchors.bottomMargin: 4
        text: badge.text
        color: badge.colour
        font.pixelSize: Theme.captionSize
        font.weight: Font.DemiBold
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
