import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwell

// The reports destination: one card per report; a tap opens the report over the home screen.
Item {
    id: root
    objectName: "reportsScreen"

    ReportsModel {
        id: vm
        controller: App
    }

    ListView {
        id: list
        anchors.fill: parent
        anchors.margins: 20
        spacing: 10
        clip: true
        model: vm.reports
        ScrollBar.vertical: ScrollBar {}
        // The cards are one stop of Tab: Tab reaches the current card, the arrows move it,
        // Enter or Space opens it.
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
            objectName: "reportEntry" + index
            width: list.width
            padding: 16
            focusPolicy: ListView.isCurrentItem || activeFocus ? Qt.TabFocus : Qt.NoFocus
            onClicked: vm.openReport(index)
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            Keys.onUpPressed: list.stepFocus(-1)
            Keys.onDownPressed: list.stepFocus(1)
            background: Rectangle {
                color: entry.pressed ? Theme.alpha(Theme.onSurface, 0.10)
                     : entry.hovered || entry.visualFocus ? Theme.alpha(Theme.onSurface, 0.05) : Theme.surface
                radius: Theme.cardRadius
                border.width: entry.visualFocus ? 2 : 1
                border.color: entry.visualFocus ? Theme.primary : Theme.cardBorder
            }
            contentItem: RowLayout {
                spacing: 16
                Icon { name: "insert_chart_outlined"; color: Theme.primary }
                Column {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        text: Tr.t(entry.modelData.titleKey)
                        width: parent.width
                        elide: Text.ElideRight
                        font.weight: Font.DemiBold
                        font.pixelSize: Theme.bodySize
                    }
                    Label {
                        text: Tr.t(entry.modelData.descriptionKey)
                        width: parent.width
                        wrapMode: Text.Wrap
                        color: Theme.mutedText
                        font.pixelSize: Theme.captionSize
                    }
                }
                Icon { name: entry.mirrored ? "chevron_left" : "chevron_right"; color: Theme.mutedText }
            }
        }
    }
}
