/*
 * Implements IntegrationTest, which runs the whole app shell in a QQuickView against a store in a
 * temporary data folder. One AppController, QuickPageHost and QQmlEngine are made on first use and
 * shared by every test. Each SetUp makes a new data root, installs screen services with that page
 * host, loads the store and loads the app root. TearDown removes these in reverse order and fails
 * the test on any QML warning. Helpers find visible items by objectName and send clicks and keys
 * to the view after page transitions finish.
 */
#include "integration_fixture.h"
#include "support/controller_access.h"

#include "dealership/dealership_definition.h"
#include "screens/action_form_hook.h"
#include "screens/quick_page_host.h"
#include "screens/screen_services.h"
#include "model/record_store.h"
#include "shell/app_root.h"
#include "store/data_folder.h"
#include "store/load_store.h"
#include "support/test_util.h"
#include "ui_singletons.h"

#include <QDirIterator>
#include <QFile>
#include <QMutex>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSet>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// One controller, page host and engine for the program; each test loads its own root.
struct Shared {
    // Parented to the application object, so it lives for the whole program.
    AppController *controller;
    QuickPageHost *pages;
    QQmlEngine *engine;
};

const Shared &shared()
{
    // Built on the first call. The page host is parented to the controller, and the engine gets
    // both through provideShellQml.
    static const Shared s = [] {
        auto *created = new AppController(QCoreApplication::instance());
        initAppController(created, dealershipDefinition());
        auto *pages = new QuickPageHost(created, created);
        QQmlEngine *engine = newUiEngine(QCoreApplication::instance());
        provideShellQml(engine, created, pages);
        return Shared{created, pages, engine};
    }();
    return s;
}

// Depth-first over both QObject children and visual children; seen stops objects reachable both
// ways from being searched twice. An item must be visible to match, while a plain QObject matches
// on its name alone.
QObject *findIn(QObject *root, const QString &name, QSet<QObject *> &seen)
{
    if (!root || seen.contains(root))
        return nullptr;
    seen.insert(root);
    if (root->objectName() == name) {
        auto *item = qobject_cast<QQuickItem *>(root);
        if (!item || item->isVisible())
            return root;
    }
    // Visual children need not be QObject children, so both lists are searched.
    QObjectList next = root->children();
    if (auto *item = qobject_cast<QQuickItem *>(root))
        for (QQuickItem *child : item->childItems())
            next.append(child);
    for (QObject *child : next)
        if (QObject *found = findIn(child, name, seen))
            return found;
    return nullptr;
}
} // namespace

AppController &IntegrationTest::controller()
{
    return *shared().controller;
}

TranslatorBridge *IntegrationTest::translator()
{
    return translatorOf(shared().engine);
}

void IntegrationTest::SetUp()
{
    warningTrap = std::make_unique<QmlWarningTrap>();
    dataRoot = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dataRoot->isValid());
    // Installed before the data folder is created and the store is loaded.
    dataRootScope = std::make_unique<DataRootScope>(dataRoot->path());
    ScreenServices services;
    services.pageHost = shared().pages;
    services.actionForm = actionFormHookEntry;
    screenServicesScope.emplace(std::move(services));
    AppController &c = controller();
    c.dataFolder() = createDataFolder(c.definition().id);
    // Cleared first, so the isLoaded check below reflects this test's load rather than an earlier
    // test's.
    AppControllerTestAccess::setLoaded(c, false);
    runTask(loadStore(&c));
    ASSERT_TRUE(c.isLoaded());

    // A new view for each test, on the shared engine.
    view = std::make_unique<QQuickView>(shared().engine, nullptr);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(1280, 800);
    ASSERT_TRUE(loadAppRoot(*view));
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    processEvents();
}

void IntegrationTest::TearDown()
{
    // The view goes first, and its pending events are processed, before the services and data root
    // are removed.
    view.reset();
    processEvents();
    screenServicesScope.reset();
    dataRootScope.reset();
    // The warnings are read before the trap is destroyed.
    const QStringList warnings = warningTrap->warnings();
    warningTrap.reset();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

// Selects the home view model's destination whose collectionKey matches, then waits until a search
// field is visible. The test fails when no destination matches.
void IntegrationTest::openList(const QString &collectionKey)
{
    QSet<QObject *> seen;
    QObject *vm = findIn(view->rootObject(), u"homeViewModel"_s, seen);
    ASSERT_NE(vm, nullptr);
    const QVariantList destinations = vm->property("destinations").toList();
    for (int i = 0; i < destinations.size(); ++i) {
        if (destinations[i].toMap().value(u"collectionKey"_s).toString() == collectionKey) {
            vm->setProperty("selectedIndex", i);
            processEvents();
            ASSERT_TRUE(waitUntil([&] { return findItem(u"searchField"_s) != nullptr; }));
            return;
        }
    }
    FAIL() << "no destination for " << collectionKey.toStdString();
}

QQuickItem *IntegrationTest::findItem(const QString &name) const
{
    // The window's content item holds the root and the overlay with the popups.
    QSet<QObject *> seen;
    return qobject_cast<QQuickItem *>(findIn(view->contentItem(), name, seen));
}

QQuickItem *IntegrationTest::item(const QString &name) const
{
    QQuickItem *found = findItem(name);
    EXPECT_NE(found, nullptr) << "no visible item " << name.toStdString();
    return found;
}

void IntegrationTest::settlePages()
{
    // A page sliding in is not yet where it will be clicked.
    QQuickItem *stack = findItem(u"recordPageStack"_s);
    // Waits only while a record page stack exists and is busy; with no stack there is nothing to
    // wait for.
    ASSERT_TRUE(waitUntil([&] { return !stack || !stack->property("busy").toBool(); }));
    processEvents();
}

void IntegrationTest::click(QQuickItem *target)
{
    ASSERT_NE(target, nullptr);
    settlePages();
    // The target's centre in scene coordinates, which for a QQuickView are window coordinates.
    const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, centre);
    processEvents();
}

void IntegrationTest::doubleClick(QQuickItem *target)
{
    ASSERT_NE(target, nullptr);
    settlePages();
    const QPoint centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint();
    // What a double click delivers: press, release, press (as a double click), release.
    QTest::mousePress(view.get(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(view.get(), Qt::LeftButton, {}, centre);
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, centre);
    processEvents();
}

void IntegrationTest::typeInto(QQuickItem *field, const QString &text)
{
    ASSERT_NE(field, nullptr);
    field->forceActiveFocus();
    // selectAll first, so the typed text replaces what the field held.
    QMetaObject::invokeMethod(field, "selectAll");
    typeText(text);
}

void IntegrationTest::typeText(const QString &text)
{
    // Each character is sent as its Latin-1 key, and toLatin1 gives 0 for characters outside
    // Latin-1.
    for (const QChar c : text)
        QTest::keyClick(view.get(), c.toLatin1());
    processEvents();
}

int IntegrationTest::pageDepth() const
{
    QQuickItem *stack = findItem(u"pageStack"_s);
    // 0 when no visible page stack exists.
    return stack ? stack->property("depth").toInt() : 0;
}

QList<Record> IntegrationTest::records(const QString &collectionKey) const
{
    const Table *table = controller().store().findTable(collectionKey);
    // An empty list when the collection has no table.
    return table ? table->records() : QList<Record>();
}

// Joins every readable file under the data root, as UTF-8 in directory iteration order, so tests
// can search what was written to disk.
QString IntegrationTest::storedText() const
{
    QString all;
    QDirIterator it(dataRoot->path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            all += QString::fromUtf8(file.readAll());
    }
    return all;
}
