import QtQuick
import QtQuick.Controls
import Tarnwell

// A navigation rail: compact (label under the icon) or extended (label beside it).
// model: a list of {label, icon}; activated(index) when an entry is chosen.
Rectangle {
    id: rail
    property var model: []
    property int currentIndex: 0
    property bool extended: false
    signal activated(int index)

    implicitWidth: extended ? 240 : 88
    color: Theme.pageBackground

    Flickable {
        anchors.fill: parent
        contentHeight: column.height + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        Column {
            id: column
            y: 12
            width: parent.width
            spacing: rail.extended ? 4 : 12
            // The destinations are one stop of Tab: Tab reaches the selected one, the arrows
            // move between them, Enter or Space opens one.
            function stepFocus(from, delta) {
                const entry = entries.itemAt(from + delta)
                if (entry)
                    entry.forceActiveFocus(Qt.TabFocusReason)
            }

            Repeater {
                id: entries
                model: rail.model
                delegate: ItemDelegate {
                    id: entry
                    required property var modelData
                    required property int index
                    readonly property bool selected: index === rail.currentIndex
                    objectName: "railEntry" + index
                    width: column.width
                    height: rail.extended ? 52 : 64
                    hoverEnabled: true
                    padding: 0
                    focusPolicy: selected || activeFocus ? Qt.TabFocus : Qt.NoFocus
                    onClicked: rail.activated(index)
                    Keys.onReturnPressed: clicked()
                    Keys.onEnterPressed: clicked()
                    Keys.onUpPressed: column.stepFocus(index, -1)
                    Keys.onDownPressed: column.stepFocus(index, 1)

                    background: Item {}
                    contentItem: Item {
                        // Extended: one pill holding icon and label.
                        Rectangle {
                            visible: rail.extended
                            anchors.fill: parent
                            anchors.leftMargin: 12
                            anchors.rightMargin: 12
                            radius: height / 2
                            color: entry.selected ? Theme.secondaryContainer
                                 : entry.hovered ? Theme.alpha(Theme.onSurface, 0.08) : "transparent"
                            // The keyboard focus ring.
                            border.width: entry.visualFocus ? 2 : 0
                            border.color: Theme.primary
                            Row {
                                anchors.left: parent.left
                                anchors.leftMargin: 16
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 12
                                Icon {
                                    name: entry.modelData.icon
                                    color: entry.selected ? Theme.onSecondaryContainer : Theme.mutedText
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Label {
                                    text: entry.modelData.label
                                    horizontalAlignment: Text.AlignLeft
                                    width: rail.width - 24 - 16 - 24 - 12 - 16
                                    elide: Text.ElideRight
                                    font.weight: entry.selected ? Font.DemiBold : Font.Normal
                                    color: entry.selected ? Theme.onSecondaryContainer : Theme.onSurface
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                        }
                        // Compact: the icon in an indicator pill, the label under it.
                        Column {
                            visible: !rail.extended
                            anchors.centerIn: parent
                            spacing: 4
                            Rectangle {
                                width: 56
                                height: 32
                                radius: 16
                                anchors.horizontalCenter: parent.horizontalCenter
                                color: entry.selected ? Theme.secondaryContainer
                                     : entry.hovered ? Theme.alpha(Theme.onSurface, 0.08) : "transparent"
                                // The keyboard focus ring.
                                border.width: entry.visualFocus ? 2 : 0
                                border.color: Theme.primary
                                Icon {
                                    anchors.centerIn: parent
                                    name: entry.modelData.icon
                                    color: entry.selected ? Theme.onSecondaryContainer : Theme.mutedText
                                }
                            }
                            Label {
                                text: entry.modelData.label
                                width: Math.min(implicitWidth, rail.width - 8)
                                elide: Text.ElideRight
                                horizontalAlignment: Text.AlignHCenter
                                anchors.horizontalCenter: parent.horizontalCenter
                                font.pixelSize: Theme.captionSize
                                font.weight: entry.selected ? Font.DemiBold : Font.Normal
                                color: entry.selected ? Theme.onSurface : Theme.mutedText
                            }
                        }
                    }
                }
            }
        }
    }
}
