/*
 * Builds one process-wide UI environment for the shell UI tests. It holds a test definition, a
 * controller, a fake appearance, the UI services, a page host and a QML engine. All are created on
 * the first get() and never destroyed. reset() returns that shared state to a fresh start between
 * tests, and showAppRoot opens a view on the shared engine. findObject searches QObject children,
 * Quick child items and popup contents by objectName.
 */
#include "screens/quick_page_host.h"
#include "support/controller_access.h"
#include "screens/screen_services.h"
#include "shell/ui_fixture.h"

#include "platform/system_appearance.h"
#include "engine/app_controller.h"
#include "model/definition_builder.h"
#include "shell/app_root.h"
#include "support/test_util.h"
#include "ui/ui_theme.h"
#include "ui/translator_bridge.h"

#include <QMutex>
#include <QSet>
#include <QQmlEngine>
#include <QQuickItem>
#include "ui/ui_setup.h"
#include <QQuickStyle>

namespace {
CollectionDefinition collection(const QString &key, const QString &plural, const QString &icon, bool shown)
{
    CollectionDefinition c;
    c.key = key;
    c.pluralLabel = plural;
    // The singular label is the plural one.
    c.singularLabel = plural;
    c.icon = icon;
    // "costs" is the only collection kept out of navigation.
    c.showInNavigation = shown;
    c.fields = {field(QStringLiteral("title"), QStringLiteral("title"))};
    c.titleField = QStringLiteral("title");
    return c;
}

} // namespace

AppDefinition shellTestDefinition(bool withReports)
{
    AppDefinition d;
    d.id = QStringLiteral("tarnwell");
    d.displayName = QStringLiteral("Tarnwell");
    d.icon = QStringLiteral("directions_car");
    d.defaultCurrency = QStringLiteral("Rs");
    d.collections = {collection(QStringLiteral("cars"), QStringLiteral("Stock"), QStringLiteral("directions_car"), true),
                     collection(QStringLiteral("costs"), QStringLiteral("Costs"), QStringLiteral("build"), false),
                     collection(QStringLiteral("deals"), QStringLiteral("Deals"), QStringLiteral("handshake"), true),
                     collection(QStringLiteral("customers"), QStringLiteral("Customers"), QStringLiteral("person_outline"), true)};
    if (withReports)
        d.reports.push_back(ReportDefinition{QStringLiteral("Profit by car"), QString(), {}});
    return d;
}

UiEnvironment &UiEnvironment::get()
{
    // The lambda runs once, on the first call. The controller is a child of the application
    // instance, and the other objects are children of the controller, so they live until the
    // process ends.
    static UiEnvironment *env = [] {
        // The style is set before the engine that loads the QML is created.
        useApplicationStyle();
        auto *e = new UiEnvironment;
        e->definition = shellTestDefinition();
        e->controller = new AppController(QCoreApplication::instance());
        // The controller keeps a pointer to the environment's own definition, which is valid as
        // long as the environment is never freed.
        AppControllerTestAccess::setDefinition(*e->controller, &e->definition);
        e->appearance = new SystemAppearance(false, e->controller);
        e->ui = createUiServices(e->controller, e->appearance, standaloneLanguageSource());
        // Animation is off, so colour changes in the tests apply at once.
        e->ui.theme->setAnimated(false);
        auto *pages = new QuickPageHost(e->controller, e->controller);
        e->engine = new QQmlEngine(e->controller);
        provideUiServices(e->engine, e->ui);
        provideShellQml(e->engine, e->controller, pages);
        ScreenServices screens;
        screens.pageHost = pages;
        // Installed for the whole process, as the QML types hold the page host that long.
        static ScreenServicesScope *const installed = new ScreenServicesScope(std::move(screens));
        Q_UNUSED(installed);
        return e;
    }();
    return *env;
}

void UiEnvironment::reset()
{
    // Only state is reset; the objects themselves are kept and shared by the next test.
    AppControllerTestAccess::setLoaded(*controller, false);
    appearance->setDark(false);
    ui.translator->setLanguage(QStringLiteral("en"));
}

std::unique_ptr<QQuickView> showAppRoot(int width, int height)
{
    auto &env = UiEnvironment::get();
    auto view = std::make_unique<QQuickView>(env.engine, nullptr);
    // The root object follows the view's size.
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(width, height);
    loadAppRoot(*view);
    view->show();
    // Events are processed once, so the root is shown and laid out before the view is returned.
    processEvents();
    return view;
}

namespace {
QObject *findObjectIn(QObject *root, const QString &name, QSet<QObject *> &seen)
{
    // The seen set stops the search from visiting an object twice, which can happen because one
    // object can be reached as both a QObject child and a child item.
    if (!root || seen.contains(root))
        return nullptr;
    seen.insert(root);
    // The search is depth-first and checks each object before its children, so the first match
    // found is returned.
    if (root->objectName() == name)
        return root;
    QObjectList next = root->children();
    if (auto *item = qobject_cast<QQuickItem *>(root))
        for (QQuickItem *child : item->childItems())
            next.append(child);
    // Popups keep their content in their own item.
    if (!qobject_cast<QQuickItem *>(root) && root->metaObject()->indexOfProperty("contentItem") >= 0)
        next.append(root->property("contentItem").value<QQuickItem *>());
    for (QObject *child : next)
        if (QObject *found = findObjectIn(child, name, seen))
            return found;
    return nullptr;
}
} // namespace

QObject *findObject(QObject *root, const QString &name)
{
    QSet<QObject *> seen;
    return findObjectIn(root, name, seen);
}
