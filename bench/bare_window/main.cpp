// tarnwell_bare_window: the start-up benchmark's peer (bench/cold.py). A Qt Quick window with
// the program's control style and fonts and a few plain controls, nothing of the program's
// own: what any Qt Quick program with this style pays before its first frame. Prints the
// monotonic clock at its first swapped frame as tarnwell_desk does, then quits.

#include "ui/ui_setup.h"

#include <QApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>

#include <chrono>
#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwell"));
    QApplication::setOrganizationName(QStringLiteral("velmora"));
    useApplicationStyle();
    loadApplicationFonts();

    QQuickView window;
    window.setTitle(QStringLiteral("Tarnwell"));
    window.setResizeMode(QQuickView::SizeRootObjectToView);
    auto *component = new QQmlComponent(window.engine(), &window);
    component->setData(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
Rectangle {
    color: "#fdf8f6"
    Column {
        anchors.centerIn: parent
        spacing: 16
        Label { text: "Tarnwell"; font.pixelSize: 22 }
        TextField { placeholderText: "Search"; width: 320 }
        Button { text: "Add a car" }
    }
}
)"), QUrl());
    QObject *root = component->create();
    if (!root) {
        std::fprintf(stderr, "The bare window could not be made: %s\n", qPrintable(component->errorString()));
        return 1;
    }
    window.setContent(QUrl(), component, root);

    QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [] {
        static bool swapped = false;
        if (swapped)
            return;
        swapped = true;
        const long long ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch()).count();
        std::fprintf(stderr, "tarnwell-startup first-frame %lld home\ntarnwell-startup home-frame %lld\n", ns, ns);
        std::fflush(stderr);
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    }, Qt::DirectConnection);
    window.setGeometry(10, 10, 1280, 720);
    window.show();
    return application.exec();
}
