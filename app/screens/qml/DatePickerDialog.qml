import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tarnwell

// A month calendar limited to [firstDate, lastDate]; emits picked(date) for a chosen day.
Dialog {
    id: root
    property date firstDate
    property date lastDate
    property date initialDate
    signal picked(date day)

    modal: true
    anchors.centerIn: Overlay.overlay
    // A popup is outside the root's tree: the month and day names follow the language here.
    locale: Qt.locale(Tr.language)
    standardButtons: Dialog.Cancel
    onAboutToShow: {
        grid.year = initialDate.getFullYear()
        grid.month = initialDate.getMonth()
    }

    contentItem: ColumnLayout {
        RowLayout {
            ToolButton {
                text: "‹"
                ToolTip.visible: hovered
                ToolTip.text: Tr.t("Previous month")
                onClicked: {
                    if (grid.month === 0) { grid.month = 11; grid.year -= 1 } else { grid.month -= 1 }
                }
                enabled: grid.year > root.firstDate.getFullYear() || grid.month > root.firstDate.getMonth()
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: grid.title
            }
            ToolButton {
                text: "›"
                ToolTip.visible: hovered
                ToolTip.text: Tr.t("Next month")
                onClicked: {
                    if (grid.month === 11) { grid.month = 0; grid.year += 1 } else { grid.month += 1 }
                }
                enabled: grid.year < root.lastDate.getFullYear() || grid.month < root.lastDate.getMonth()
            }
        }
        DayOfWeekRow {
            locale: grid.locale
            Layout.fillWidth: true
        }
        MonthGrid {
            id: grid
            Layout.fillWidth: true
            onClicked: (day) => {
                if (day >= root.firstDate && day <= root.lastDate && day.getMonth() === grid.month) {
                    root.picked(day)
                    root.close()
                }
            }
        }
    }
}
