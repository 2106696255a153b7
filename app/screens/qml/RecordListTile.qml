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
    // A list is one stop of Tab: only its current row (tabStop) takes Tab, the arrows move
    // between the rows (stepRequested) and Enter or Space opens the focused one.
    property bool tabStop: false

    signal openRequested(string recordId)
    signal stepRequested(int delta)
    signal focusEntered()

    padding: 10
    leftPadding: 16
    rightPadding: 16
    hoverEnabled: true
    // (Kept while it has the keyboard: a focused control cannot leave the Tab order.)
    focusPolicy: tabStop || activeFocus ? Qt.TabFocus : Qt.NoFocus
    onClicked: openRequested(recordId)
    Keys.onReturnPressed: openRequested(recordId)
    Keys.onEnterPressed: openRequested(recordId)
    Keys.onUpPressed: stepRequested(-1)
    Keys.onDownPressed: stepRequested(1)
    onActiveFocusChanged: if (activeFocus) { reveal(); focusEntered() }

    // Scrolls the page or list around the row just enough to show it whole.
    function reveal() {
        for (let p = parent; p; p = p.parent) {
            if (p.contentItem === undefined || p.contentY === undefined || p.flickableDirection === undefined)
                continue
            const top = tile.mapToItem(p.contentItem, 0, 0).y
            if (top < p.contentY)
                p.contentY = top
            else if (top + tile.height > p.contentY + p.height)
                p.contentY = Math.min(top + tile.height - p.height, p.contentHeight + p.originY - p.height)
            return
        }
    }

    background: Rectangle {
        color: tile.pressed ? Theme.alpha(Theme.onSurface, 0.10)
             : tile.hovered || tile.visualFocus ? Theme.alpha(Theme.onSurface, 0.05) : "transparent"
        Rectangle {
            visible: tile.showDivider
            anchors.top: parent.top
            width: parent.width
            height: 1
            color: Theme.outlineVariant
        }
        // The keyboard focus ring, inside the row so a card's rounded edge never cuts it.
        Rectangle {
            objectName: "focusRing"
            visible: tile.visualFocus
            anchors.fill: parent
            anchors.margins: 2
            radius: 6
            color: "transparent"
            border.width: 2
            border.color: Theme.primary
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
                objectName: "tileSummary"
                Layout.fillWidth: true
                visible: tile.summary.length > 0
                // An amount never leaves its currency at a line's end. In a right-to-left
                // language the line reads right to left even when it starts with a Latin word
                // (a mark of that direction first), each part between the dots keeping its own
                // direction ("10 Nov 2024" stays whole).
                text: {
                    const kept = tile.summary.replace(/(\S) (?=-?\d)/g, "$1\u00A0")
                    if (!Tr.rightToLeft)
                        return kept
                    return "\u200F" + kept.split(" \u00B7 ").map(part => "\u2068" + part + "\u2069").join(" \u00B7 ")
                }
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
