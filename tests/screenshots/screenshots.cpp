// Renders the main screens to PNG files for people to look at:
//   xvfb-run -s '-screen 0 1920x1080x24' build/bin/tarnwell_screenshots [folder]
// (the folder defaults to screenshots/). Light and dark, wide and narrow, English and Arabic.

#include "dealership/dealership_definition.h"
#include "model/record_store.h"
#include "platform/system_appearance.h"
#include "shell/app_controller.h"
#include "shell/app_root.h"
#include "ui/translator_bridge.h"
#include "ui/ui_setup.h"
#include "ui/ui_theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTextStream>

#include <functional>

namespace {
int qmlWarnings = 0;
QtMessageHandler defaultHandler = nullptr;

void countingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("qrc:/")))
        ++qmlWarnings;
    defaultHandler(type, context, message);
}

void settle(int ms = 300)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

QObject *find(QObject *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    if (auto *found = root->findChild<QObject *>(name))
        return found;
    if (auto *item = qobject_cast<QQuickItem *>(root))
        for (QQuickItem *child : item->childItems())
            if (QObject *found = find(child, name))
                return found;
    return nullptr;
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("screenshots");
    QDir().mkpath(folder);

    auto *controller = new AppController(&app);
    controller->definition = &dealershipDefinition();
    controller->store = std::make_unique<RecordStore>();
    controller->store->reset();
    auto *appearance = new SystemAppearance(false, &app);
    const UiServices ui = createUiServices(&app, appearance, standaloneLanguageSource());
    ui.theme->setAnimated(false);
    registerShellQml(controller);
    // The singletons belong to one engine: every view shares it.
    auto *engine = new QQmlEngine(&app);
    defaultHandler = qInstallMessageHandler(countingHandler);

    QTextStream out(stdout);
    int failures = 0;
    const auto shoot = [&](const QString &name, int width, int height, bool dark, const QString &language,
                           bool loaded, const std::function<void(QQuickView &)> &prepare = {}) {
        appearance->setDark(dark);
        ui.translator->setLanguage(language);
        controller->loaded = loaded;
        QQuickView view(engine, nullptr);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setColor(ui.theme->pageBackground());
        view.resize(width, height);
        view.setSource(appRootUrl());
        if (view.status() != QQuickView::Ready) {
            out << "failed to load: " << name << "\n";
            ++failures;
            return;
        }
        view.show();
        settle();
        if (loaded) {
            controller->notify();
            settle();
        }
        if (prepare) {
            prepare(view);
            settle(500);
        }
        const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
        if (!view.grabWindow().save(path)) {
            out << "failed to write: " << path << "\n";
            ++failures;
            return;
        }
        out << path << "\n";
    };
    const auto openPopup = [](const QString &objectName) {
        return [objectName](QQuickView &view) {
            if (QObject *popup = find(view.rootObject(), objectName))
                QMetaObject::invokeMethod(popup, "open");
        };
    };

    shoot(QStringLiteral("loading-light"), 1280, 720, false, QStringLiteral("en"), false);
    for (const bool dark : {false, true}) {
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        shoot(QStringLiteral("home-wide-") + mode, 1280, 720, dark, QStringLiteral("en"), true);
        shoot(QStringLiteral("home-compact-rail-") + mode, 1000, 720, dark, QStringLiteral("en"), true);
        shoot(QStringLiteral("home-narrow-") + mode, 720, 720, dark, QStringLiteral("en"), true);
        shoot(QStringLiteral("drawer-narrow-") + mode, 720, 720, dark, QStringLiteral("en"), true,
              openPopup(QStringLiteral("navigationDrawer")));
        shoot(QStringLiteral("language-menu-") + mode, 1280, 720, dark, QStringLiteral("en"), true,
              openPopup(QStringLiteral("languageMenu")));
    }
    const auto gallery = [&](const QString &name, bool dark) {
        appearance->setDark(dark);
        QQuickView view(engine, nullptr);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1280, 720);
        view.setSource(QUrl(QStringLiteral("qrc:/screenshots/screenshots/ComponentGallery.qml")));
        view.show();
        settle();
        const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
        if (view.status() != QQuickView::Ready || !view.grabWindow().save(path)) {
            out << "failed: " << name << "\n";
            ++failures;
            return;
        }
        out << path << "\n";
    };
    gallery(QStringLiteral("components-light"), false);
    gallery(QStringLiteral("components-dark"), true);
    shoot(QStringLiteral("home-wide-arabic-light"), 1280, 720, false, QStringLiteral("ar"), true);
    shoot(QStringLiteral("drawer-narrow-arabic-dark"), 720, 720, true, QStringLiteral("ar"), true,
          openPopup(QStringLiteral("navigationDrawer")));
    out.flush();
    if (qmlWarnings > 0)
        out << qmlWarnings << " QML warnings\n";
    return failures == 0 && qmlWarnings == 0 ? 0 : 1;
}
