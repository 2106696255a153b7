import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// One row of a record list: avatar, title, summary, and a status badge or a chevron.
ItemDelegate {
    id: tile

    required property string recordId
    required property string title
    required property string summary
    required property bool hasBadge
    required property string badgeLabel
    required property color badgeColour
    property string collectionIcon
    required property int index
    property bool showDivider: index > 0

    signal openRequested(string recordId)

    padding: 12
    leftPadding: 16
    rightPadding: 16
    onClicked: openRequested(recordId)

    contentItem: RowLayout {
        spacing: 16

        Rectangle {
            Layout.preferredWidth: 36
            Layout.preferredHeight: 36
            Layout.alignment: Qt.AlignVCenter
            radius: 18
            color: Material.theme === Material.Dark ? "#004D65" : "#C1E8FF"
            Label {
                anchors.centerIn: parent
                text: tile.title.length > 0 ? tile.title.charAt(0).toUpperCase() : ""
                font.pixelSize: 18
                color: Material.theme === Material.Dark ? "#C1E8FF" : "#001E2B"
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 2

            Label {
                Layout.fillWidth: true
                text: tile.title
                font.pixelSize: 16
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Label {
                Layout.fillWidth: true
                visible: tile.summary.length > 0
                text: tile.summary
                font.pixelSize: 14
                opacity: 0.7
                wrapMode: Text.Wrap
                elide: Text.ElideRight
                maximumLineCount: 2
            }
        }

        StatusBadge {
            Layout.alignment: Qt.AlignVCenter
            visible: tile.hasBadge
            label: tile.badgeLabel
            colour: tile.badgeColour
        }

        Label {
            Layout.alignment: Qt.AlignVCenter
            visible: !tile.hasBadge
            text: tile.mirrored ? "\u2039" : "\u203A"
            font.pixelSize: 24
            opacity: 0.6
        }
    }

    Rectangle {
        visible: tile.showDivider
        anchors.top: parent.top
        width: parent.width
        height: 1
        color: tile.Material.dividerColor
    }
}
