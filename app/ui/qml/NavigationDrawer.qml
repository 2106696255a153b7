import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwell

// The narrow layout's navigation: a drawer from the leading edge with the app's name on top
// and one entry per destination, the selected one in the rail's rounded tonal pill.
// model: a list of {label, icon}; activated(index) when an entry is chosen.
Drawer {
    id: drawer
    property var model: []
    property int currentIndex: 0
    property string title
    property string iconName
    signal activated(int index)

    edge: Tr.rightToLeft ? Qt.RightEdge : Qt.LeftEdge
    // Opens with the keyboard on the selected entry, so the arrows and Enter work at once;
    // its ring shows when the drawer was opened from the keyboard (read before the entry
    // takes the keyboard).
    property bool openedByKeyboard: false
    onAboutToShow: {
        const focused = parent ? parent.Window.activeFocusItem : null
        openedByKeyboard = focused !== null && focused.visualFocus === true
        entries.currentIndex = currentIndex
    }
    onOpened: if (entries.currentItem)
                  entries.currentItem.forceActiveFocus(openedByKeyboard ? Qt.TabFocusReason : Qt.OtherFocusReason)
    locale: Qt.locale(Tr.language)
    padding: 0

    // Rounded at the side that faces the page; the side at the window's edge stays square.
    background: Item {
        clip: true
        Rectangle {
            anchors.fill: parent
            anchors.leftMargin: -16
            radius: 16
            color: Theme.surfaceContainerLow
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 16
            Layout.topMargin: 20
            Layout.bottomMargin: 12
            spacing: 12
            Rectangle {
                width: 32
                height: 32
                radius: 8
                color: Theme.appTile
                Icon {
                    anchors.centerIn: parent
                    name: drawer.iconName
                    size: 20
                    color: "#FFFFFF"
                }
            }
            Label {
                objectName: "drawerTitle"
                text: drawer.title
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                font.pixelSize: Theme.subtitleSize
                font.weight: Font.Bold
                color: Theme.onSurface
            }
        }

        ListView {
            id: entries
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 2
            boundsBehavior: Flickable.StopAtBounds
            model: drawer.model
            ScrollBar.vertical: ScrollBar {}
            // The entries are one stop of Tab: the arrows move between them, Enter or Space
            // opens one.
            function stepFocus(delta) {
                const next = currentIndex + delta
                if (next < 0 || next >= count)
                    return
                currentIndex = next
                positionViewAtIndex(next, ListView.Contain)
                // The view gives its current row the keyboard itself, for no reason that
                // shows the ring: taken back and given again as by Tab.
                currentItem.focus = false
                currentItem.forceActiveFocus(Qt.TabFocusReason)
            }
            delegate: ItemDelegate {
                id: entry
                required property var modelData
                required property int index
                readonly property bool selected: index === drawer.currentIndex
                objectName: "drawerEntry" + index
                width: entries.width
                height: 56
                hoverEnabled: true
                leftPadding: 28
                rightPadding: 28
                focusPolicy: ListView.isCurrentItem || activeFocus ? Qt.TabFocus : Qt.NoFocus
                onClicked: drawer.activated(index)
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                Keys.onUpPressed: entries.stepFocus(-1)
                Keys.onDownPressed: entries.stepFocus(1)
                background: Rectangle {
                    x: 12
                    width: parent.width - 24
                    height: parent.height
                    radius: height / 2
                    color: entry.selected ? Theme.secondaryContainer
                         : entry.pressed ? Theme.alpha(Theme.onSurface, 0.12)
                         : entry.hovered ? Theme.alpha(Theme.onSurface, 0.08) : "transparent"
                    border.width: entry.visualFocus ? 2 : 0
                    border.color: Theme.primary
                }
                contentItem: RowLayout {
                    spacing: 12
                    Icon {
                        name: entry.modelData.icon
                        color: entry.selected ? Theme.onSecondaryContainer : Theme.mutedText
                    }
                    Label {
                        text: entry.modelData.label
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        color: entry.selected ? Theme.onSecondaryContainer : Theme.onSurface
                        font.weight: entry.selected ? Font.DemiBold : Font.Normal
                    }
                }
            }
        }
    }
}
