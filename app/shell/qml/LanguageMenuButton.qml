import QtQuick
import QtQuick.Controls
import Tarnwell

// The header's language menu: one checked item per interface language, by native name.
// Takes no room until the translations are ready.
Item {
    id: root
    objectName: "languageMenuButton"
    visible: Tr.translationsReady
    implicitWidth: visible ? button.implicitWidth : 0
    implicitHeight: visible ? button.implicitHeight : 0

    ToolButton {
        id: button
        anchors.centerIn: parent
        contentItem: Icon { name: "translate"; color: Theme.onSurface }
        // Hidden while the menu is open, which it would otherwise cover.
        ToolTip.visible: hovered && !menu.visible
        ToolTip.delay: 500
        ToolTip.text: Tr.t("Language")
        onClicked: menu.open()

        Menu {
            id: menu
            objectName: "languageMenu"
            // Below its button, never over it, and scrolling within the window's height.
            y: button.height + 4
            x: mirrored ? 0 : button.width - width
            height: Math.min(implicitHeight, root.Window.height - button.mapToItem(null, 0, button.height).y - 16)
            locale: Qt.locale(Tr.language)
            // Opens on the current language, not where the last look left off.
            onAboutToShow: {
                const index = Tr.languageOptions.findIndex(o => o.code === Tr.language)
                if (contentItem.positionViewAtIndex)
                    contentItem.positionViewAtIndex(Math.max(0, index), ListView.Contain)
            }

            Instantiator {
                model: Tr.languageOptions
                delegate: MenuItem {
                    required property var modelData
                    objectName: "language_" + modelData.code
                    text: modelData.nativeName
                    checkable: true
                    checked: modelData.code === Tr.language
                    onTriggered: {
                        // Keep the mark on the current language, whatever the toggle did.
                        checked = Qt.binding(() => modelData.code === Tr.language)
                        Tr.setLanguage(modelData.code)
                    }
                }
                onObjectAdded: (index, object) => menu.insertItem(index, object)
                onObjectRemoved: (index, object) => menu.removeItem(object)
            }
        }
    }
}
