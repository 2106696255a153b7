import QtQuick
import QtQuick.Controls
import Tarnwell

// The main page: header on top, one destination below; a navigation rail beside the page
// when the window is wide, a drawer when it is narrow.
Item {
    id: home
    objectName: "homeScreen"

    HomeViewModel {
        id: vm
        objectName: "homeViewModel"
        controller: App
        translator: Tr
        width: home.width
    }

    function showSelectedPage() {
        const d = vm.selectedDestination
        page.source = ""
        page.sourceComponent = undefined
        if (d.kind === "collection")
            page.setSource(Qt.resolvedUrl("../../screens/qml/CollectionScreen.qml"), { collectionKey: d.collectionKey })
        else if (d.kind === "dashboard")
            page.sourceComponent = dashboard
        else if (d.kind === "reports")
            page.sourceComponent = reports
        else if (d.kind === "settings")
            page.setSource(Qt.resolvedUrl("SettingsScreen.qml"))
        else
            page.sourceComponent = placeholder
    }

    Component.onCompleted: showSelectedPage()

    Connections {
        target: vm
        function onSelectedIndexChanged() { home.showSelectedPage() }
        function onCloseDrawerRequested() { drawer.close() }
    }

    HeaderBar {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        title: vm.title
        iconName: vm.icon
        showMenuButton: !vm.wide
        onMenuClicked: drawer.open()
    }

    NavigationRail {
        id: rail
        objectName: "navigationRail"
        visible: vm.wide
        extended: vm.railExtended
        width: visible ? implicitWidth : 0
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        model: vm.destinations
        currentIndex: vm.selectedIndex
        onActivated: (index) => vm.selectDestination(index)
    }

    Rectangle {
        id: divider
        visible: vm.wide
        width: visible ? 1 : 0
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.left: rail.right
        color: Theme.outlineVariant
    }

    // Stays for the whole run once a stored document could not be read.
    NoticeBanner {
        id: storageBanner
        objectName: "storageNotice"
        visible: vm.storageNotice !== ""
        height: visible ? implicitHeight : 0
        text: vm.storageNotice
        isError: true
        anchors.top: header.bottom
        anchors.left: divider.right
        anchors.right: parent.right
        anchors.margins: visible ? 12 : 0
    }

    Loader {
        id: page
        objectName: "pageArea"
        anchors.top: storageBanner.bottom
        anchors.topMargin: storageBanner.visible ? 12 : 0
        anchors.bottom: parent.bottom
        anchors.left: divider.right
        anchors.right: parent.right
    }

    Component {
        id: dashboard
        DashboardScreen { onGoTo: (index) => vm.goToDestination(index) }
    }
    Component {
        id: reports
        ReportsScreen {}
    }
    Component {
        id: placeholder
        EmptyStateMessage {
            objectName: "placeholderPage"
            icon: vm.selectedDestination.icon ?? ""
            title: vm.selectedDestination.label ?? ""
            message: ""
        }
    }

    NavigationDrawer {
        id: drawer
        objectName: "navigationDrawer"
        width: Math.min(300, home.width * 0.8)
        height: home.height
        interactive: !vm.wide
        title: vm.title
        iconName: vm.icon
        model: vm.destinations
        currentIndex: vm.selectedIndex
        onActivated: (index) => vm.selectDestinationFromDrawer(index)
    }
}
