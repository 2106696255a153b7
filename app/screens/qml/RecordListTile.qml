import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwell

// One row of a record list: the collection's icon in a round avatar, the title, the
// summary, and a status badge or a chevron. Lists and detail child lists share it.
ItemDelegate {
    id: tile

    property string recordId
    property string title
    property string summary
    property bool hasBadge: false
    property string badgeLabel // already translated
    property color badgeColour: Theme.info
    property string collectionIcon
    property bool showDivider: false

    signal openRequested(string recordId)

    padding: 10
    leftPadding: 16
    rightPadding: 16
    hoverEnabled: true
    onClicked: openRequested(recordId)

    background: Rectangle {
        color: tile.pressed ? Theme.alpha(Theme.onSurface, 0.10)
             : tile.hovered ? Theme.alpha(Theme.onSurface, 0.05) : "transparent"
        Rectangle {
            visible: tile.showDivider
            anchors.top: parent.top
            width: parent.width
            height: 1
            color: Theme.outlineVariant
        }
    }

    contentItem: RowLayout {
        spacing: 16

        Rectangle {
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            Layout.alignment: Qt.AlignVCenter
            radius: 18
            color: Theme.primaryContainer
            Icon {
                anchors.centerIn: parent
                name: tile.collectionIcon
                size: 18
                color: Theme.onPrimaryContainer
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            Label {
                objectName: "tileTitle"
                Layout.fillWidth: true
                text: tile.title
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: Theme.subtitleSize
                color: Theme.onSurface
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Label {
                Layout.fillWidth: true
                visible: tile.summary.length > 0
                text: tile.summary
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: Theme.bodySize
                color: Theme.mutedText
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
            }
        }

        StatusBadge {
            Layout.alignment: Qt.AlignVCenter
            Layout.maximumWidth: 130
            visible: tile.hasBadge
            text: tile.badgeLabel
            colour: tile.badgeColour
        }

        Icon {
            Layout.alignment: Qt.AlignVCenter
            visible: !tile.hasBadge
            name: tile.mirrored ? "chevron_left" : "chevron_right"
            color: Theme.mutedText
        }
    }
}
