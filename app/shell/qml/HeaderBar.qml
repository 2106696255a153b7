import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwell

// The app bar: the app tile, the title over "by velmora", and the actions at the end.
Rectangle {
    id: header
    objectName: "headerBar"
    property string title
    property string iconName
    property bool showMenuButton: false
    signal menuClicked()

    implicitHeight: 64
    color: Theme.pageBackground

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: header.showMenuButton ? 4 : 16
        anchors.rightMargin: 8
        spacing: 12

        ToolButton {
            objectName: "drawerButton"
            visible: header.showMenuButton
            contentItem: Icon { name: "menu"; color: Theme.onSurface }
            ToolTip.visible: hovered
            ToolTip.text: Tr.t("Open navigation menu")
            onClicked: header.menuClicked()
        }

        Rectangle {
            width: 32
            height: 32
            radius: 8
            color: Theme.appTile
            Icon {
                anchors.centerIn: parent
                name: header.iconName
                size: 20
                color: "#FFFFFF"
            }
        }

        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            Label {
                objectName: "headerTitle"
                text: header.title
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: Theme.subtitleSize
                font.weight: Font.Bold
                color: Theme.onSurface
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Label {
                text: "by velmora"
                horizontalAlignment: Text.AlignLeft
                font.pixelSize: Theme.captionSize
                color: Theme.mutedText
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }

        UpdateButton { appId: "tarnwell" }
        LanguageMenuButton {}
    }
}
