import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Tarnwell

// The shared components side by side, for the screenshot tool.
Pane {
    padding: 24
    font.family: Theme.fontFamily
    Material.theme: Theme.dark ? Material.Dark : Material.Light
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.foreground: Theme.onSurface
    background: Rectangle { color: Theme.pageBackground }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16
        Flow {
            Layout.fillWidth: true
            spacing: 10
            AppButton { kind: "filled"; text: "New car"; iconName: "add" }
            AppButton { kind: "tonal"; text: "Take payment"; iconName: "payments" }
            AppButton { kind: "outlined"; text: "Print"; iconName: "print" }
            AppButton { kind: "text"; text: "Update"; iconName: "system_update"; contentColor: "#FF9800" }
            AppButton { kind: "filled"; text: "Disabled"; enabled: false }
            OutlinedTextField { width: 280; leadingIcon: "search"; placeholderText: "Search stock" }
        }
        RowLayout {
            spacing: 16
            Card {
                Layout.preferredWidth: 360
                ColumnLayout {
                    anchors.fill: parent
                    Label { text: "Card"; font.pixelSize: Theme.subtitleSize; font.weight: Font.Bold }
                    Label { text: "Radius 14, 1-px border inside the edge."; color: Theme.mutedText }
                    Row {
                        spacing: 8
                        StatusBadge { label: "Available"; colour: Theme.success }
                        StatusBadge { label: "Overdue"; colour: Theme.danger }
                        StatusBadge { label: "Reserved"; colour: Theme.warning }
                        StatusBadge { label: "A very long status label that wraps"; colour: Theme.info }
                    }
                }
            }
            ColumnLayout {
                Layout.preferredWidth: 420
                NoticeBanner { Layout.fillWidth: true; text: "Sync is off on this device."; isError: false }
                NoticeBanner { Layout.fillWidth: true; text: "The file could not be read."; isError: true }
            }
        }
        EmptyStateMessage {
            Layout.fillWidth: true
            Layout.fillHeight: true
            icon: "directions_car"
            title: "No stock yet"
            message: "Add your first one with the New button."
        }
    }
}
