// tarnwell_desk: opens the main window and hands it to the app library, which it loads
// from the folder "data" beside the program.

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QMessageBox>
#include <QQuickView>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tarnwell"));
    QApplication::setOrganizationName(QStringLiteral("velmora"));

    QQuickView window;
    window.setTitle(QStringLiteral("Tarnwell"));
    window.setGeometry(10, 10, 1280, 720);

    const QString libraryPath = QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("data/app"));
    QLibrary library(libraryPath);
    using Entry = int (*)(QQuickView *);
    const auto entry = reinterpret_cast<Entry>(library.resolve("tarnwell_app_main"));
    if (!entry) {
        QMessageBox::critical(nullptr, QStringLiteral("Tarnwell"),
                              QStringLiteral("The application library could not be loaded:\n%1").arg(library.errorString()));
        return 1;
    }
    if (entry(&window) != 0)
        return 1;
    window.show();
    const int code = application.exec();
    // The documents still being written reach the disk before the process ends.
    if (const QFunctionPointer finish = library.resolve("tarnwell_app_exit"))
        finish();
    return code;
}
