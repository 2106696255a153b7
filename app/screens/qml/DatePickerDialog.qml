import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwell

// A month calendar limited to [firstDate, lastDate] in the theme and the interface language:
// the chosen day filled, today ringed, the title opening a year grid and then a month grid.
// Keys: arrows move a day or a week, Page Up/Down a month, Home/End the month's ends, Enter
// or Space pick the focused day, Escape closes. Emits picked(year, month 0-11, day).
// The given days arrive as the start of the day in UTC (how QML hands over a calendar date),
// so they are read in UTC; inside, days are local dates built from their numbers.
Dialog {
    id: root
    objectName: "datePicker"
    property date firstDate
    property date lastDate
    property date initialDate
    // The day the editor shows, marked as chosen; none when it shows no day.
    property bool hasChosenDate: false
    signal picked(int year, int month, int day)

    // "days", "years" or "months".
    property string view: "days"
    property int shownYear: 2000
    property int shownMonth: 0
    // The day the keyboard is on.
    property date focusDay
    readonly property var language: Qt.locale(Tr.language)
    readonly property date today: new Date()
    // When a short weekday name does not fit its column (Arabic), the row shows narrow ones.
    readonly property bool narrowWeekdays: {
        for (let d = 0; d < 7; ++d)
            if (weekdayMetrics.advanceWidth(language.dayName(d, Locale.ShortFormat)) > 40)
                return true
        return false
    }
    FontMetrics {
        id: weekdayMetrics
        font.family: Theme.fontFamily
        font.pixelSize: Theme.captionSize
        font.weight: Font.DemiBold
    }

    function key(d) { return d.getFullYear() * 10000 + d.getMonth() * 100 + d.getDate() }
    function calendarDay(d) { return new Date(d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate()) }
    readonly property date first: calendarDay(firstDate)
    readonly property date last: calendarDay(lastDate)
    readonly property date chosenDay: calendarDay(initialDate)
    function inRange(d) { return key(d) >= key(first) && key(d) <= key(last) }
    function monthTitle(year, month) { return language.standaloneMonthName(month, Locale.LongFormat) + " " + year }
    function clampDay(d) {
        if (key(d) < key(first)) return first
        if (key(d) > key(last)) return last
        return d
    }
    function moveFocus(d) {
        focusDay = clampDay(d)
        shownYear = focusDay.getFullYear()
        shownMonth = focusDay.getMonth()
    }
    function stepMonth(delta) {
        const target = new Date(shownYear, shownMonth + delta, 1)
        const last = new Date(target.getFullYear(), target.getMonth() + 1, 0).getDate()
        moveFocus(new Date(target.getFullYear(), target.getMonth(), Math.min(focusDay.getDate(), last)))
    }
    function pick(d) {
        if (!inRange(d))
            return
        picked(d.getFullYear(), d.getMonth(), d.getDate())
        close()
    }

    modal: true
    focus: true
    anchors.centerIn: Overlay.overlay
    // A popup is outside the root's tree: direction and names follow the language here.
    locale: language
    padding: 16
    topPadding: 20
    bottomPadding: 8
    onAboutToShow: {
        view = "days"
        moveFocus(chosenDay)
    }
    onOpened: body.forceActiveFocus()

    contentItem: ColumnLayout {
        id: body
        spacing: 8
        focus: true
        Keys.onPressed: (event) => {
            if (root.view !== "days")
                return
            const d = root.focusDay
            // Left and right follow the reading direction.
            const forward = root.mirrored ? -1 : 1
            let next = null
            switch (event.key) {
            case Qt.Key_Left: next = new Date(d.getFullYear(), d.getMonth(), d.getDate() - forward); break
            case Qt.Key_Right: next = new Date(d.getFullYear(), d.getMonth(), d.getDate() + forward); break
            case Qt.Key_Up: next = new Date(d.getFullYear(), d.getMonth(), d.getDate() - 7); break
            case Qt.Key_Down: next = new Date(d.getFullYear(), d.getMonth(), d.getDate() + 7); break
            case Qt.Key_Home: next = new Date(d.getFullYear(), d.getMonth(), 1); break
            case Qt.Key_End: next = new Date(d.getFullYear(), d.getMonth() + 1, 0); break
            case Qt.Key_PageUp: root.stepMonth(event.modifiers & Qt.ShiftModifier ? -12 : -1); event.accepted = true; return
            case Qt.Key_PageDown: root.stepMonth(event.modifiers & Qt.ShiftModifier ? 12 : 1); event.accepted = true; return
            case Qt.Key_Return: case Qt.Key_Enter: case Qt.Key_Space: root.pick(d); event.accepted = true; return
            default: return
            }
            root.moveFocus(next)
            body.keyboardUsed = true
            event.accepted = true
        }
        property bool keyboardUsed: false

        // Title (opens the year grid) and the month arrows, which point outward in both directions.
        RowLayout {
            Layout.fillWidth: true
            spacing: 4
            AbstractButton {
                id: titleButton
                objectName: "datePickerTitle"
                text: root.monthTitle(root.shownYear, root.shownMonth)
                hoverEnabled: true
                implicitHeight: 40
                leftPadding: 12
                rightPadding: 8
                onClicked: root.view = root.view === "days" ? "years" : "days"
                contentItem: RowLayout {
                    spacing: 4
                    Label {
                        text: titleButton.text
                        font.pixelSize: Theme.bodySize
                        font.weight: Font.DemiBold
                        color: Theme.onSurface
                    }
                    Icon {
                        name: root.view === "days" ? "arrow_drop_down" : "arrow_drop_up"
                        size: 20
                        color: Theme.mutedText
                    }
                }
                background: Rectangle {
                    radius: 20
                    color: titleButton.hovered ? Theme.alpha(Theme.onSurface, 0.08) : "transparent"
                    border.width: titleButton.visualFocus ? 2 : 0
                    border.color: Theme.primary
                }
            }
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "datePickerPrevious"
                visible: root.view === "days"
                enabled: root.shownYear * 12 + root.shownMonth > root.first.getFullYear() * 12 + root.first.getMonth()
                contentItem: Icon { name: root.mirrored ? "chevron_right" : "chevron_left"; color: parent.enabled ? Theme.onSurface : Theme.alpha(Theme.onSurface, 0.38) }
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: Tr.t("Previous month")
                onClicked: root.stepMonth(-1)
            }
            ToolButton {
                objectName: "datePickerNext"
                visible: root.view === "days"
                enabled: root.shownYear * 12 + root.shownMonth < root.last.getFullYear() * 12 + root.last.getMonth()
                contentItem: Icon { name: root.mirrored ? "chevron_left" : "chevron_right"; color: parent.enabled ? Theme.onSurface : Theme.alpha(Theme.onSurface, 0.38) }
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: Tr.t("Next month")
                onClicked: root.stepMonth(1)
            }
        }

        StackLayout {
            Layout.preferredWidth: 7 * 44
            Layout.preferredHeight: 7 * 40 + 8
            currentIndex: root.view === "days" ? 0 : root.view === "years" ? 1 : 2

            ColumnLayout {
                spacing: 0
                DayOfWeekRow {
                    id: weekdays
                    objectName: "datePickerWeekdays"
                    locale: root.language
                    Layout.fillWidth: true
                    implicitHeight: 40
                    // Over the day columns, which have no gaps either.
                    spacing: 0
                    delegate: Label {
                        required property string shortName
                        required property string narrowName
                        required property int index
                        objectName: "weekday" + index
                        text: root.narrowWeekdays ? narrowName : shortName
                        font.pixelSize: Theme.captionSize
                        font.weight: Font.DemiBold
                        color: Theme.mutedText
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                MonthGrid {
                    id: grid
                    objectName: "datePickerGrid"
                    year: root.shownYear
                    month: root.shownMonth
                    locale: root.language
                    spacing: 0
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    delegate: Item {
                        id: cell
                        required property var model
                        readonly property bool inMonth: model.month === grid.month
                        readonly property date day: new Date(model.year, model.month, model.day)
                        readonly property bool selectable: inMonth && root.inRange(day)
                        readonly property bool chosen: root.hasChosenDate && root.key(day) === root.key(root.chosenDay)
                        readonly property bool isToday: root.key(day) === root.key(root.today)
                        readonly property bool focused: root.key(day) === root.key(root.focusDay)
                        implicitWidth: 44
                        implicitHeight: 40
                        // Days of the months around stay in the grid, empty, so that each
                        // day of this month keeps its weekday's column.
                        opacity: inMonth ? 1 : 0
                        enabled: inMonth
                        Rectangle {
                            anchors.centerIn: parent
                            width: 36
                            height: 36
                            radius: 18
                            color: cell.chosen ? Theme.primary
                                 : hover.hovered && cell.selectable ? Theme.alpha(Theme.onSurface, 0.08) : "transparent"
                            border.width: cell.isToday && !cell.chosen ? 1 : 0
                            border.color: Theme.primary
                        }
                        // The keyboard's day.
                        Rectangle {
                            visible: cell.focused && body.keyboardUsed && root.view === "days"
                            anchors.centerIn: parent
                            width: 40
                            height: 40
                            radius: 20
                            color: "transparent"
                            border.width: 2
                            border.color: Theme.onSurface
                        }
                        Text {
                            anchors.centerIn: parent
                            text: cell.model.day
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.bodySize
                            font.weight: cell.chosen || cell.isToday ? Font.DemiBold : Font.Normal
                            color: cell.chosen ? Theme.onPrimary
                                 : !cell.selectable ? Theme.alpha(Theme.onSurface, 0.38)
                                 : cell.isToday ? Theme.primary : Theme.onSurface
                        }
                        HoverHandler { id: hover }
                        TapHandler { onTapped: if (cell.selectable) root.pick(cell.day) }
                    }
                }
            }

            GridView {
                id: years
                objectName: "datePickerYears"
                clip: true
                cellWidth: width / 4
                cellHeight: 48
                model: root.last.getFullYear() - root.first.getFullYear() + 1
                ScrollBar.vertical: ScrollBar {}
                // Opens on the shown year, once the grid has its size.
                onVisibleChanged: if (visible) Qt.callLater(() => positionViewAtIndex(root.shownYear - root.first.getFullYear(), GridView.Center))
                delegate: AbstractButton {
                    id: yearButton
                    required property int index
                    readonly property int year: root.first.getFullYear() + index
                    readonly property bool current: year === root.shownYear
                    objectName: "year" + year
                    width: years.cellWidth
                    height: years.cellHeight
                    hoverEnabled: true
                    onClicked: { root.shownYear = year; root.view = "months" }
                    contentItem: Item {}
                    background: Rectangle {
                        anchors.centerIn: parent
                        width: 64
                        height: 36
                        radius: 18
                        color: yearButton.current ? Theme.primary
                             : yearButton.hovered ? Theme.alpha(Theme.onSurface, 0.08) : "transparent"
                        Text {
                            anchors.centerIn: parent
                            text: yearButton.year
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.bodySize
                            color: yearButton.current ? Theme.onPrimary : Theme.onSurface
                        }
                    }
                }
            }

            GridLayout {
                objectName: "datePickerMonths"
                columns: 3
                rowSpacing: 8
                columnSpacing: 8
                Repeater {
                    model: 12
                    delegate: AbstractButton {
                        id: monthButton
                        required property int index
                        readonly property bool current: index === root.shownMonth
                        readonly property bool selectable:
                            root.shownYear * 12 + index >= root.first.getFullYear() * 12 + root.first.getMonth()
                            && root.shownYear * 12 + index <= root.last.getFullYear() * 12 + root.last.getMonth()
                        objectName: "month" + index
                        enabled: selectable
                        hoverEnabled: true
                        Layout.fillWidth: true
                        Layout.preferredHeight: 40
                        onClicked: {
                            const last = new Date(root.shownYear, index + 1, 0).getDate()
                            root.moveFocus(new Date(root.shownYear, index, Math.min(root.focusDay.getDate(), last)))
                            root.view = "days"
                        }
                        contentItem: Item {}
                        background: Rectangle {
                            radius: 20
                            color: monthButton.current ? Theme.primary
                                 : monthButton.hovered ? Theme.alpha(Theme.onSurface, 0.08) : "transparent"
                            Text {
                                anchors.centerIn: parent
                                text: root.language.standaloneMonthName(monthButton.index, Locale.ShortFormat)
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.bodySize
                                color: monthButton.current ? Theme.onPrimary
                                     : monthButton.enabled ? Theme.onSurface : Theme.alpha(Theme.onSurface, 0.38)
                            }
                        }
                    }
                }
            }
        }
    }

    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        AppButton {
            objectName: "datePickerCancel"
            kind: "text"
            text: Tr.t("Cancel")
            Layout.rightMargin: 12
            Layout.leftMargin: 12
            Layout.bottomMargin: 8
            onClicked: root.close()
        }
    }
}
