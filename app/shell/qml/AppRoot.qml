import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Tarnwell

// The root view: the theme, the locale and the direction of the whole interface; the
// loading view until the data is read, then the home screen for good.
Pane {
    id: root
    objectName: "appRoot"
    padding: 0
    font.family: Theme.fontFamily
    locale: Qt.locale(Tr.language)
    LayoutMirroring.enabled: Tr.rightToLeft
    LayoutMirroring.childrenInherit: true

    Material.theme: materialTheme
    Material.primary: Theme.primary
    Material.accent: Theme.primary
    Material.background: Theme.pageBackground
    Material.foreground: Theme.onSurface

    background: Rectangle { color: Theme.pageBackground }

    // Popups take their style from the window, not from the item that opens them.
    readonly property int materialTheme: Theme.dark ? Material.Dark : Material.Light
    Binding { target: root.Window.window; property: "Material.theme"; value: root.materialTheme; when: root.Window.window !== null }
    Binding { target: root.Window.window; property: "Material.primary"; value: Theme.primary; when: root.Window.window !== null }
    Binding { target: root.Window.window; property: "Material.accent"; value: Theme.primary; when: root.Window.window !== null }
    Binding { target: root.Window.window; property: "Material.background"; value: Theme.surface; when: root.Window.window !== null }
    Binding { target: root.Window.window; property: "Material.foreground"; value: Theme.onSurface; when: root.Window.window !== null }

    // Popups, drawers and tooltips live in the window's overlay, outside this tree:
    // mirror it as well.
    Binding {
        target: root.Overlay.overlay
        property: "LayoutMirroring.enabled"
        value: Tr.rightToLeft
        when: root.Overlay.overlay !== null
    }
    Binding {
        target: root.Overlay.overlay
        property: "LayoutMirroring.childrenInherit"
        value: true
        when: root.Overlay.overlay !== null
    }

    // The home screen is made, hidden, as soon as the loading view's first frame is on its
    // way, so that making it overlaps the reading of the data; it is shown once the data is
    // there, and stays.
    property bool homeMade: App.loaded
    property bool homeShown: false
    function showHomeWhenReady() {
        if (App.loaded && homeLoader.status === Loader.Ready)
            homeShown = true
    }
    Connections {
        target: App
        function onChanged() {
            if (!App.loaded)
                return
            root.homeMade = true
            root.showHomeWhenReady()
        }
    }
    // Emitted on this thread before each frame is synchronised; what is made next waits
    // until the frame with the loading view has gone to the render thread.
    Connections {
        target: root.Window.window
        enabled: !root.homeMade
        function onAfterAnimating() { makeHomeTimer.start() }
    }
    Timer {
        id: makeHomeTimer
        interval: 0
        onTriggered: root.homeMade = true
    }

    Loader {
        id: homeLoader
        anchors.fill: parent
        active: root.homeMade
        visible: root.homeShown
        sourceComponent: homeScreen
        onLoaded: root.showHomeWhenReady()
    }
    Loader {
        anchors.fill: parent
        active: !root.homeShown
        sourceComponent: loadingView
    }

    Component { id: loadingView; LoadingView {} }
    // Record screens (detail, form) are pushed full-window over the home screen, which
    // stays below them with its state.
    Component {
        id: homeScreen
        RecordPageStack {
            objectName: "pageStack"
            base: Component { HomeScreen {} }
        }
    }

    SnackbarHost {
        anchors.fill: parent
        z: 10
    }
}
