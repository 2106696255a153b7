// Renders the main screens to PNG files for people to look at:
//   xvfb-run -s '-screen 0 1920x1080x24' build/bin/tarnwell_screenshots [folder] [--languages=de,ja]
// (the folder defaults to screenshots/). Light and dark, wide and narrow, English and Arabic;
// with --languages, only the home screen, a list, a form and a detail page in each language.
//   tarnwell_screenshots --check-translations[=de,ja]
// shows every scene in each language (all but English when none are named) without writing
// a file, and fails naming each text that was shown or thrown as a message and has no entry
// in the language's table.

#include "screens/quick_page_host.h"
#include "support/controller_access.h"
#include "screens/screen_services.h"
#include "dealership/dealership_definition.h"
#include "model/async.h"
#include "screens/page_host.h"
#include "screens/page_model.h"
#include "screens/record_detail_model.h"
#include "screens/record_form_model.h"
#include "model/record_store.h"
#include "platform/system_appearance.h"
#include "engine/app_controller.h"
#include "shell/app_root.h"
#include "model/clock.h"
#include "shell/report_models.h"
#include "engine/sync_control.h"
#include "exchange/backup.h"
#include "model/secure_store.h"
#include "store/data_folder.h"
#include "sync/sync_error.h"
#include "sync/sync_service.h"
#include "text/language.h"
#include "text/translate.h"
#include "ui/translator_bridge.h"
#include "ui/ui_setup.h"
#include "ui/ui_theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMap>
#include <QSet>
#include <QMouseEvent>
#include <QProcess>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QTextStream>

#include <functional>
#include <optional>

namespace {
// Counts the toolkit messages that name a QML resource file; finish turns any count above zero
// into a failed run.
int qmlWarnings = 0;
// Shorter waits where nothing is looked at: the texts are there once the scene is laid out.
double settleScale = 1.0;
// The handler that was installed before countingHandler; every message is passed on to it, so it
// must be saved before countingHandler is installed.
QtMessageHandler defaultHandler = nullptr;

// Only messages above info level whose text contains "qrc:/" are counted; every message is still
// forwarded to the saved handler.
void countingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && message.contains(QLatin1String("qrc:/")))
        ++qmlWarnings;
    defaultHandler(type, context, message);
}

// Runs the event loop for ms milliseconds times settleScale; with the 0.4 scale of the translation
// check, settle() waits 120 ms instead of 300.
void settle(int ms = 300)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms * settleScale) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Deferred deletions are sent on each round, so objects released with deleteLater during a
        // scene are destroyed before the next one starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Searches depth first: the root itself, then its QObject children, then, for a Quick item, its
// visual child items, which need not be its QObject children. A null root gives null, so calls can
// be chained without checks.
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
Record record(const QString &collection, const QString &id, const Values &values)
{
    return Record(collection, id, values);
}

// A small stock: cars in stock, reserved and sold, a customer, a deal with a cost.
void fillStock(RecordStore &store)
{
    // Wraps a UTF-8 literal as a text Value; numbers such as year, cost and price are stored as
    // doubles instead.
    const auto text = [](const char *t) { return Value(QString::fromUtf8(t)); };
    store.putRecord(record(QStringLiteral("cars"), QStringLiteral("car-1"),
                           {{QStringLiteral("title"), text("Toyota Corolla Altis 1.6 2021")},
                            {QStringLiteral("make"), text("Toyota")}, {QStringLiteral("model"), text("Altis 1.6")},
                            {QStringLiteral("year"), Value(2021.0)}, {QStringLiteral("color"), text("White")},
                            {QStringLiteral("reg"), text("LEA-21-4471")}, {QStringLiteral("mileage"), Value(38000.0)},
                            {QStringLiteral("fuel"), text("Petrol")}, {QStringLiteral("transmission"), text("Automatic")},
                            {QStringLiteral("source"), text("Purchased")}, {QStringLiteral("bought"), text("2025-01-10")},
                            {QStringLiteral("cost"), Value(5200000.0)}, {QStringLiteral("asking"), Value(5650000.0)},
                            {QStringLiteral("notes"), text("First owner, full service history, new tyres.")}}));
    // car-2 is the car that deal-1 and cost-1 both name by id.
    store.putRecord(record(QStringLiteral("cars"), QStringLiteral("car-2"),
                           {{QStringLiteral("title"), text("Honda Civic Oriel 1.8 2019")},
                            {QStringLiteral("make"), text("Honda")}, {QStringLiteral("model"), text("Oriel 1.8")},
                            {QStringLiteral("year"), Value(2019.0)}, {QStringLiteral("reg"), text("ICT-19-208")},
                            {QStringLiteral("fuel"), text("Petrol")}, {QStringLiteral("bought"), text("2024-11-02")},
                            {QStringLiteral("cost"), Value(4300000.0)}, {QStringLiteral("asking"), Value(4750000.0)}}));
    store.putRecord(record(QStringLiteral("cars"), QStringLiteral("car-3"),
                           {{QStringLiteral("title"), text("Suzuki Alto VXL AGS 2023")},
                            {QStringLiteral("make"), text("Suzuki")}, {QStringLiteral("model"), text("VXL AGS")},
                            {QStringLiteral("year"), Value(2023.0)}, {QStringLiteral("fuel"), text("Petrol")},
                            {QStringLiteral("bought"), text("2025-02-20")}, {QStringLiteral("cost"), Value(2650000.0)},
                            {QStringLiteral("asking"), Value(2900000.0)}}));
    store.putRecord(record(QStringLiteral("cars"), QStringLiteral("car-4"),
                           {{QStringLiteral("title"), text("Toyota Prius S Touring 1.8 Hybrid 2017")},
                            {QStringLiteral("make"), text("Toyota")}, {QStringLiteral("model"), text("Prius S")},
                            {QStringLiteral("year"), Value(2017.0)}, {QStringLiteral("fuel"), text("Hybrid")},
                            {QStringLiteral("source"), text("Imported")}, {QStringLiteral("bought"), text("2024-08-15")},
                            {QStringLiteral("cost"), Value(4100000.0)}, {QStringLiteral("asking"), Value(4495000.0)}}));
    store.putRecord(record(QStringLiteral("customers"), QStringLiteral("cust-1"),
                           {{QStringLiteral("name"), text("Imran Qureshi")},
                            {QStringLiteral("phone"), text("+92 300 1234567")}}));
    store.putRecord(record(QStringLiteral("deals"), QStringLiteral("deal-1"),
                           {{QStringLiteral("car"), text("car-2")}, {QStringLiteral("customer"), text("cust-1")},
                            {QStringLiteral("date"), text("2025-03-01")}, {QStringLiteral("price"), Value(4700000.0)},
                            {QStringLiteral("token"), Value(200000.0)}, {QStringLiteral("payment"), text("Cash")},
                            {QStringLiteral("salesman"), text("Bilal")}, {QStringLiteral("status"), text("Booked")},
                            {QStringLiteral("number"), text("DL-0001")}}));
    // A deal paid in installments, for the installment plan's table.
    store.putRecord(record(QStringLiteral("cars"), QStringLiteral("car-5"),
                           {{QStringLiteral("title"), text("Kia Sportage AWD 2022")},
                            {QStringLiteral("make"), text("Kia")}, {QStringLiteral("model"), text("Sportage AWD")},
                            {QStringLiteral("year"), Value(2022.0)}, {QStringLiteral("fuel"), text("Petrol")},
                            {QStringLiteral("bought"), text("2024-12-01")}, {QStringLiteral("cost"), Value(7100000.0)},
                            {QStringLiteral("asking"), Value(7600000.0)}}));
    // deal-2 is paid in installments (down payment and count), on car-5, and pay-1 below is
    // recorded against it.
    store.putRecord(record(QStringLiteral("deals"), QStringLiteral("deal-2"),
                           {{QStringLiteral("car"), text("car-5")}, {QStringLiteral("customer"), text("cust-1")},
                            {QStringLiteral("date"), text("2025-01-15")}, {QStringLiteral("price"), Value(7500000.0)},
                            {QStringLiteral("payment"), text("Installments")}, {QStringLiteral("down"), Value(1500000.0)},
                            {QStringLiteral("count"), Value(6.0)}, {QStringLiteral("status"), text("Delivered")},
                            {QStringLiteral("number"), text("DL-0002")}}));
    store.putRecord(record(QStringLiteral("payments"), QStringLiteral("pay-1"),
                           {{QStringLiteral("deal"), text("deal-2")}, {QStringLiteral("date"), text("2025-02-15")},
                            {QStringLiteral("amount"), Value(2500000.0)}, {QStringLiteral("method"), text("Cash")},
                            {QStringLiteral("number"), text("RV-0001")}}));
    store.putRecord(record(QStringLiteral("costs"), QStringLiteral("cost-1"),
                           {{QStringLiteral("car"), text("car-2")}, {QStringLiteral("date"), text("2024-11-10")},
                            {QStringLiteral("description"), text("Paint touch-up, front bumper")},
                            {QStringLiteral("category"), text("Paint")}, {QStringLiteral("amount"), Value(35000.0)}}));
}

// The shipped tables, loaded as the application loads them; nothing is stored.
LanguageSource tableLanguageSource()
{
    // Reads the language list and the current language from the loaded tables each time it is
    // asked.
    LanguageSource source;
    source.options = [] { return interfaceLanguages(); };
    source.current = [] { return currentLanguage(); };
    // Always ready, so nothing waits before a language may be chosen.
    source.ready = [] { return true; };
    // The load runs as a detached coroutine, so a language chosen here may not be loaded yet when
    // choose returns; callers settle the event loop afterwards.
    source.choose = [](const QString &code) { detach(loadLanguage(code), QStringLiteral("Screenshot language")); };
    return source;
}

// Moves the pointer onto the middle of the named item, so its tooltip shows after its delay.
void hover(QQuickView &view, const QString &name)
{
    auto *item = qobject_cast<QQuickItem *>(find(view.rootObject(), name));
    if (!item)
        return;
    // The item's centre is mapped into scene coordinates and into global coordinates for the
    // event; a missing item leaves the pointer where it is.
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QMouseEvent move(QEvent::MouseMove, at, at, view.mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &move);
}

// Presses Tab the given number of times, as a keyboard user moves through a form.
void pressTab(QQuickView &view, int times)
{
    for (int i = 0; i < times; ++i) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &press);
        QCoreApplication::sendEvent(&view, &release);
        settle(30);
    }
}

// Shows the destination of the collection on the home screen.
void selectCollection(QQuickView &view, const QString &key)
{
    QObject *vm = find(view.rootObject(), QStringLiteral("homeViewModel"));
    if (!vm)
        return;
    // Every destination whose collectionKey matches sets selectedIndex, so with several matches
    // the last one wins; with none, the selection stays as it was.
    const QVariantList destinations = vm->property("destinations").toList();
    for (int i = 0; i < destinations.size(); ++i)
        if (destinations[i].toMap().value(QStringLiteral("collectionKey")).toString() == key)
            vm->setProperty("selectedIndex", i);
}

// Shows the Settings destination (the last one).
void selectSettings(QQuickView &view)
{
    QObject *vm = find(view.rootObject(), QStringLiteral("homeViewModel"));
    // Picks the last destination by its index, size minus one.
    if (vm)
        vm->setProperty("selectedIndex", vm->property("destinations").toList().size() - 1);
}

// A sync service whose state document holds the given JSON, with keys and an account key.
void useSyncState(AppController *controller, const QByteArray &state)
{
    // Static, so the data folder and secure store outlive every call: the installed SyncService
    // keeps pointers to them through parts.
    static QTemporaryDir dir;
    static DataFolder folder;
    static MemorySecureStore secure;
    folder.cachedDirectory = dir.path();
    // The secure store is filled under the service's own entry names, so the service finds keys
    // without a real keyring.
    secure.entries.insert(SyncService::encryptionKeyEntry, QString::fromLatin1(QByteArray(32, 'k').toBase64()));
    secure.entries.insert(SyncService::hmacKeyEntry, QString::fromLatin1(QByteArray(32, 'm').toBase64()));
    secure.entries.insert(SyncService::accountKeyEntry, QStringLiteral("q3Vd8KzP1mXw0aLrT5nYbE7cHs2uJgFo"));
    // The state document is rewritten on each call, replacing what an earlier call wrote; if it
    // cannot be opened, the write is skipped.
    QFile file(dir.filePath(QStringLiteral("sync-state.json.json")));
    if (file.open(QIODevice::WriteOnly))
        file.write(state);
    file.close();
    SyncServiceParts parts;
    parts.dataFolder = &folder;
    parts.secureStore = &secure;
    // Each call installs a new service in place of the previous one.
    controller->installSyncService(std::make_unique<SyncService>(parts));
    bool done = false;
    auto load = [](SyncService *s, bool *done) -> QCoro::Task<> {
        co_await s->loadSyncState();
        *done = true;
    };
    detach(load(controller->existingSyncService(), &done), QStringLiteral("Screenshot sync state"));
    // Spins the event loop until the detached loadSyncState finishes, so the next scene sees the
    // state that was just written.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Leaves every record page open on the page host, so the next view starts on the home screen.
void closeRecordPages(AppController *controller)
{
    // Pops each PageModel among the controller's children that is still shown; the short settle
    // lets the pops take effect before the next scene.
    for (PageModel *page : controller->findChildren<PageModel *>())
        if (page->isShown())
            pageHost()->popPage(page);
    settle(50);
}

// The texts the user typed into the records (all but the values of fields with options): a
// table cell passes them through the translator like the program's own, yet they need no entry.
QSet<QString> userTexts(const AppDefinition &definition, const RecordStore &store)
{
    QSet<QString> texts;
    for (const CollectionDefinition &collection : definition.collections) {
        const Table *table = store.findTable(collection.key);
        if (!table)
            continue;
        // Keys of fields with options: their values are the program's own choices and must have
        // entries, so they are not collected.
        QSet<QString> chosen;
        for (const FieldDefinition &field : collection.fields)
            if (!field.options.isEmpty())
                chosen.insert(field.key);
        for (const Record &r : *table)
            for (const auto &[key, value] : r.values)
                if (!chosen.contains(key) && value.isText() && value.textForm().size() >= 3)
                    texts.insert(value.textForm());
    }
    return texts;
}

// The texts Qt itself asks our translator for are noted here first, so the check can tell
// them from the program's: only the dialogs' standard buttons are shown.
class ToolkitTextNotes : public QTranslator {
public:
    QString translate(const char *, const char *sourceText, const char *, int) const override
    {
        // Notes the source text with '&' removed, so a button text "&OK" is noted as "OK". The
        // empty result leaves the real translation to the other translators, since
        // QCoreApplication::translate uses the first non-empty answer.
        lastToolkitText = QString::fromUtf8(sourceText ? sourceText : "").remove(u'&');
        return {};
    }
    bool isEmpty() const override { return false; }
    // Shared with the recording hook in main, which reads and clears it on each key.
    static inline QString lastToolkitText;
};

// Runs the task to its end; the message the user would be shown for its failure, if any.
QString messageOf(QCoro::Task<> task)
{
    bool done = false;
    std::exception_ptr failure;
    // The wrapper catches every exception so nothing escapes the detached task; the exception is
    // kept for the caller to inspect.
    auto run = [](QCoro::Task<> t, bool *done, std::exception_ptr *failure) -> QCoro::Task<> {
        try {
            co_await std::move(t);
        } catch (...) {
            *failure = std::current_exception();
        }
        *done = true;
    };
    detach(run(std::move(task), &done, &failure), QStringLiteral("Screenshot message"));
    // Blocks by running the event loop until the wrapper marks the task done.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!failure)
        return {};
    // Rethrown only to choose the message by exception type.
    try {
        std::rethrow_exception(failure);
    } catch (const SyncError &e) {
        return translate(e.message()); // as the settings screen shows it
    } catch (...) {
        return userFacingMessage(failure);
    }
}
} // namespace

int main(int argc, char **argv)
{
    // QApplication rather than QCoreApplication, since the scenes open QQuickViews and grab their
    // windows.
    QApplication app(argc, argv);
    useApplicationStyle();
    QString folder = QStringLiteral("screenshots");
    QStringList languages;
    bool checkTranslations = false;
    // Any argument that is not one of the two options is taken as the output folder; the last such
    // argument wins.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QStringLiteral("--languages="))) {
            // "--languages=de,ja" is 12 characters up to the list, so mid(12) leaves "de,ja",
            // which splits into {"de", "ja"}.
            languages = arg.mid(12).split(u',', Qt::SkipEmptyParts);
        } else if (arg.startsWith(QStringLiteral("--check-translations"))) {
            checkTranslations = true;
            // "--check-translations=" is 21 characters. For "--check-translations=de", mid(21)
            // gives "de". For the bare option, mid(21) is empty and the list stays empty.
            languages = arg.mid(21).split(u',', Qt::SkipEmptyParts);
        } else {
            folder = arg;
        }
    }
    // Checking with no language named means every supported language but English.
    if (checkTranslations && languages.isEmpty())
        for (const LanguageOption &option : supportedLanguages())
            if (option.code != QStringLiteral("en"))
                languages.append(option.code);
    // Several languages: one process each, so every language starts from the same state.
    if (checkTranslations && languages.size() > 1) {
        int failed = 0;
        for (const QString &code : std::as_const(languages)) {
            // Each child gets exactly one language, so it takes the single-language path below.
            // Its output is forwarded to this process's channels, and it may run as long as it
            // needs.
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--check-translations=") + code});
            child.waitForFinished(-1);
            // A crash or a non-zero exit code counts as a failed language; the parent's exit code
            // is 1 when any language failed.
            if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
                ++failed;
        }
        return failed == 0 ? 0 : 1;
    }
    // Checking writes no files, so no folder is made, and waits are shortened.
    if (checkTranslations)
        settleScale = 0.4;
    else
        QDir().mkpath(folder);
    // Nothing of the user's: any document a scene might write goes to a folder of its own.
    QTemporaryDir dataRoot;
    const DataRootScope dataRootScope(dataRoot.path());

    // The controller gets the dealership definition and a fresh store, which is reset and then
    // filled with the sample stock before any view is built.
    auto *controller = new AppController(&app);
    AppControllerTestAccess::setDefinition(*controller, &dealershipDefinition());
    AppControllerTestAccess::setStore(*controller, std::make_unique<RecordStore>());
    controller->store().reset();
    fillStock(controller->store());
    auto *appearance = new SystemAppearance(false, &app);
    const UiServices ui = createUiServices(&app, appearance, tableLanguageSource());
    // Language changes announced by LanguageState are forwarded to the bridge's languageChanged.
    QObject::connect(&LanguageState::instance(), &LanguageState::changed, ui.translator,
                     &TranslatorBridge::languageChanged);
    ui.theme->setAnimated(false);
    auto *pages = new QuickPageHost(controller, controller);
    ScreenServices screens;
    screens.pageHost = pages;
    // Installed for the whole process, as the QML types hold the page host that long.
    new ScreenServicesScope(std::move(screens));
    // Every view shares one engine.
    auto *engine = new QQmlEngine(&app);
    provideUiServices(engine, ui);
    provideShellQml(engine, controller, pages);
    // Installed after setup, so only warnings raised from the scenes on are counted.
    defaultHandler = qInstallMessageHandler(countingHandler);

    QTextStream out(stdout);
    int failures = 0;
    // While the translations are checked: the one language every scene is shown in, the
    // scenes shown so far in it, and the scene now shown.
    QString checkedLanguage;
    QSet<QString> shownScenes;
    QString scene;
    // Shoots one scene. It sets the appearance and language and lets them settle, sets the loaded
    // flag, and builds a fresh view on the shared engine. It then loads the app root, shows it,
    // runs prepare and waits. In check mode it stops there; otherwise it saves the window as
    // name.png in the folder. Every path that gets past a failure ends by closing the record
    // pages, so the next scene starts on the home screen.
    const auto shoot = [&](const QString &name, int width, int height, bool dark, const QString &language,
                           bool loaded, const std::function<void(QQuickView &)> &prepare = {}) {
        if (checkTranslations) {
            // A dark or Arabic twin of a scene shown already holds the same texts.
            QString twin = name;
            // Example: "home-wide-dark" becomes "home-wide-light", and "date-picker-arabic-light"
            // becomes "date-picker-light"; if that twin was already shown, the scene is skipped.
            twin.replace(QStringLiteral("-arabic"), QString()).replace(QStringLiteral("-dark"), QStringLiteral("-light"));
            if (twin != name && shownScenes.contains(twin))
                return;
            shownScenes.insert(name);
            scene = name;
        }
        appearance->setDark(dark);
        // In check mode every scene uses the language under check, whatever language the scene
        // names.
        ui.translator->setLanguage(checkTranslations ? checkedLanguage : language);
        settle(50);
        // Set before the view loads, so a scene with loaded false shows the loading screen.
        AppControllerTestAccess::setLoaded(*controller, loaded);
        QQuickView view(engine, nullptr);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        // Read after setDark, so the window background matches the chosen appearance.
        view.setColor(ui.theme->pageBackground());
        view.resize(width, height);
        if (!loadAppRoot(view)) {
            out << "failed to load: " << name << "\n";
            ++failures;
            return;
        }
        view.show();
        settle();
        // Notifying the controller after the view is up lets the loaded stock reach the screens
        // before prepare runs.
        if (loaded) {
            controller->notify();
            settle();
        }
        // Prepare steps often start asynchronous work such as opening a page or an editor, hence
        // the longer wait after them.
        if (prepare) {
            prepare(view);
            settle(500);
        }
        if (checkTranslations) {
            closeRecordPages(controller);
            return;
        }
        const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
        // A failed grab or write counts as a failure, and the scene returns without closing its
        // pages.
        if (!view.grabWindow().save(path)) {
            out << "failed to write: " << path << "\n";
            ++failures;
            return;
        }
        out << path << "\n";
        closeRecordPages(controller);
    };
    // Builds a prepare step that calls the named object's open method; if the object is not found,
    // the scene is shot without the popup.
    const auto openPopup = [](const QString &objectName) {
        return [objectName](QQuickView &view) {
            if (QObject *popup = find(view.rootObject(), objectName))
                QMetaObject::invokeMethod(popup, "open");
        };
    };

    const auto stockList = [](QQuickView &view) { selectCollection(view, QStringLiteral("cars")); };
    // car-2 is the car that a deal and a cost name.
    const auto carDetail = [&](QQuickView &view) {
        selectCollection(view, QStringLiteral("cars"));
        pushRecordDetailPage(controller, QStringLiteral("cars"), QStringLiteral("car-2"));
    };
    // deal-2 is the installment deal with a payment.
    const auto dealDetail = [&](QQuickView &view) {
        selectCollection(view, QStringLiteral("deals"));
        pushRecordDetailPage(controller, QStringLiteral("deals"), QStringLiteral("deal-2"));
    };
    // The editor for an unsaved new car is opened by a detached coroutine; the wait in shoot after
    // prepare gives it time to appear.
    const auto newCar = [&](QQuickView &view) {
        selectCollection(view, QStringLiteral("cars"));
        const CollectionDefinition &cars = collectionDefinitionOf(controller->definition(), QStringLiteral("cars"));
        auto open = [](AppController *c, Record r) -> QCoro::Task<> { co_await openRecordEditor(nullptr, c, std::move(r)); };
        detach(open(controller, newRecord(*controller, cars)), QStringLiteral("Screenshot form"));
    };
    // Each text without an entry, per language, with the first scene that showed it.
    QMap<QString, QMap<QString, QString>> untranslated;
    const auto finish = [&] {
        // QMap keeps languages and texts sorted, so the report comes out in a stable order.
        for (auto language = untranslated.cbegin(); language != untranslated.cend(); ++language) {
            for (auto text = language->cbegin(); text != language->cend(); ++text)
                out << language.key() << ": no entry for \"" << text.key() << "\" (" << text.value() << ")\n";
            // One failure per language with any missing text, not one per text.
            ++failures;
        }
        out.flush();
        if (qmlWarnings > 0)
            out << qmlWarnings << " QML warnings\n";
        // Any QML warning fails the run as well, even when every scene was shot.
        return failures == 0 && qmlWarnings == 0 ? 0 : 1;
    };
    // With --languages, only these seven scenes are shot in each language, and the run ends here.
    if (!languages.isEmpty() && !checkTranslations) {
        for (const QString &code : std::as_const(languages)) {
            // The language code in each name keeps the files of different languages apart.
            shoot(QStringLiteral("home-") + code, 1280, 720, false, code, true);
            shoot(QStringLiteral("drawer-narrow-") + code, 720, 720, false, code, true,
                  openPopup(QStringLiteral("navigationDrawer")));
            shoot(QStringLiteral("stock-list-") + code, 1280, 720, false, code, true, stockList);
            shoot(QStringLiteral("stock-list-narrow-") + code, 720, 720, false, code, true, stockList);
            shoot(QStringLiteral("new-car-form-") + code, 1280, 720, false, code, true, newCar);
            shoot(QStringLiteral("car-detail-") + code, 1280, 900, false, code, true, carDetail);
            shoot(QStringLiteral("deal-detail-") + code, 1280, 1100, false, code, true, dealDetail);
        }
        return finish();
    }

    // The only toolkit texts reported when they have no entry; any other text the toolkit asks for
    // is ignored.
    static const QSet<QString> shownToolkitTexts = {QStringLiteral("OK"),  QStringLiteral("Cancel"),
                                                    QStringLiteral("Open"), QStringLiteral("Save"),
                                                    QStringLiteral("Close"), QStringLiteral("Yes"),
                                                    QStringLiteral("No"),   QStringLiteral("Discard")};
    ToolkitTextNotes toolkitNotes;
    QSet<QString> typedTexts;
    QSet<QString> translatedTexts;
    // Tells whether a key needs no entry: it is empty, it is already a translation, or it contains
    // a text the user typed.
    const auto isUserText = [&](const QString &key) {
        // Shown already translated (a text with a count, as its entry has it with "{n}").
        static const QRegularExpression number(QStringLiteral("[0-9][0-9,.]*"));
        // Digits are replaced by "{n}" before the second lookup. For example "3 cars" becomes "{n}
        // cars", and "1,250.5 Rs" becomes "{n} Rs", since the pattern also takes commas and points
        // after a digit.
        if (key.isEmpty() || translatedTexts.contains(key) ||
            translatedTexts.contains(QString(key).replace(number, QStringLiteral("{n}"))))
            return true;
        // A substring match, so a message that embeds a typed car title also counts as user text.
        for (const QString &typed : std::as_const(typedTexts))
            if (key.contains(typed))
                return true;
        return false;
    };
    // Installed as the translate hook while checking. It notes each key that the checked
    // language's table lacks, then translates it as usual.
    const TranslateHook recording = [&](const QString &key, const TranslationParams &params) {
        // The key is a toolkit text only if it equals the text the toolkit translator noted just
        // before; the note is cleared on every call, so it matches at most one key.
        const bool toolkit = !ToolkitTextNotes::lastToolkitText.isEmpty() && key == ToolkitTextNotes::lastToolkitText;
        ToolkitTextNotes::lastToolkitText.clear();
        // Keys asked for while another language is still current are ignored. A toolkit text is
        // reported only if it is one of the shown buttons; any other key is reported unless it is
        // user text.
        if (!checkedLanguage.isEmpty() && currentLanguage() == checkedLanguage && !hasTranslation(key, params) &&
            (toolkit ? shownToolkitTexts.contains(key) : !isUserText(key))) {
            QMap<QString, QString> &missing = untranslated[checkedLanguage];
            // The first scene that asked for a key is kept, and later scenes do not replace it.
            if (!missing.contains(key))
                missing.insert(key, scene);
        }
        // Scenes still render with the table's translations, so checking changes nothing on
        // screen.
        return translateWithTable(key, params);
    };
    // Empty unless checking; once set, the hook stays installed until main returns.
    std::optional<TranslateHookScope> translating;
    // The messages no scene shows, thrown by the code that refuses: a restore of files that
    // are no backup, and turning sync on with a short password and without a keyring.
    const auto thrownMessages = [&] {
        scene = QStringLiteral("thrown messages");
        // A prefix that carries the definition's own backup format tag, so the inputs built on it
        // differ from a real backup only after the format key.
        const QByteArray format = "{\"format\":\"" + backupFormatTag(controller->definition()).toUtf8() + "\",";
        // Each input goes through a restore; the returned message is dropped, because only the
        // translation requests it causes matter to the check.
        for (const QByteArray &bytes :
             {QByteArray("\xff\xfe{"), QByteArray("{\"format\":"), QByteArray(200, '['), QByteArray("[]"),
              QByteArray(R"({"format":"another-backup"})"), format + R"("counters":{"deals":"seven"}})",
              format + R"("tables":{"cars":[{"id":"c","notes":")" + QByteArray(9 << 20, 'x') + "\"}]}}"})
            messageOf(restoreBackupBytes(controller, bytes));
        // A secure store marked unavailable, for the message of turning sync on without a keyring.
        MemorySecureStore noKeyring;
        noKeyring.unavailable = true;
        SyncServiceParts parts;
        parts.secureStore = &noKeyring;
        SyncService sync(parts);
        // One password called "short" and one "long enough", so both refusals reach the
        // translator.
        messageOf(sync.setUpSync(QStringLiteral("short"), false, {}));
        messageOf(sync.setUpSync(QStringLiteral("long enough"), false, {}));
        // The messages of a failed sync run, as the sync card shows them.
        for (const QString &message :
             {SyncMessages::noConnection(), SyncMessages::failedWithStatus(503), SyncMessages::unreadableReply(),
              SyncMessages::wrongPassword(), SyncMessages::passwordChanged(), SyncMessages::badAccountKey(),
              SyncMessages::skippedDocument(), SyncMessages::pullWithoutEnd()})
            translate(message);
    };
    // Every scene in the one language, through a translator that notes what its table lacks.
    if (checkTranslations) {
        // In check mode there is one language left here, because several languages were split into
        // child processes above.
        checkedLanguage = languages.first();
        // Taken from the stock as filled so far. The dashboard's lead is added later, so its name
        // and wanted car are inserted by hand below.
        typedTexts = userTexts(controller->definition(), controller->store());
        typedTexts.insert(QStringLiteral("Sana Malik")); // the lead of the dashboard's scenes
        typedTexts.insert(QStringLiteral("Honda City 2020+"));
        // The table's own texts, once it is loaded.
        ui.translator->setLanguage(checkedLanguage);
        // Choosing a language loads it in a detached coroutine, so the event loop runs before the
        // table is read.
        settle(100);
        // Every text the loaded table yields is kept, so a key that is already a translation,
        // passed to the translator again, is not reported.
        for (const QString &text : translationTable())
            translatedTexts.insert(text);
        // Installed only now, so toolkit texts are noted from the first scene on.
        QCoreApplication::installTranslator(&toolkitNotes);
        translating.emplace(recording);
    }
    // The loading screen: the only scene shot with loaded set to false, in light mode only.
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
    // Loads the component gallery directly instead of the app root. It is skipped in check mode,
    // and fails if the QML is not ready or the image cannot be written.
    const auto gallery = [&](const QString &name, bool dark) {
        if (checkTranslations)
            return;
        appearance->setDark(dark);
        QQuickView view(engine, nullptr);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(1280, 720);
        // A fixed resource path.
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
    for (const bool dark : {false, true}) {
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        shoot(QStringLiteral("stock-list-") + mode, 1280, 720, dark, QStringLiteral("en"), true, stockList);
        shoot(QStringLiteral("car-detail-") + mode, 1280, 900, dark, QStringLiteral("en"), true, carDetail);
        shoot(QStringLiteral("new-car-form-") + mode, 1280, 720, dark, QStringLiteral("en"), true, newCar);
        shoot(QStringLiteral("deal-detail-") + mode, 1280, 1100, dark, QStringLiteral("en"), true, dealDetail);
    }
    // The shared pieces every later screen is built from: the date picker (days and years),
    // the delete question over a detail page, a menu, a tooltip and a form under the keyboard.
    const auto datePicker = [&](bool years) {
        // Returns a prepare step: years is copied into it, everything else is captured by
        // reference.
        return [&, years](QQuickView &view) {
            newCar(view);
            settle(600);
            // If the bought-date editor is missing, find gets a null root and returns null, so no
            // picker is opened.
            QObject *box = find(view.rootObject(), QStringLiteral("editor_bought_date"));
            if (QObject *picker = find(box, QStringLiteral("datePicker"))) {
                QMetaObject::invokeMethod(picker, "open");
                // Switches the open picker to its year view.
                if (years)
                    picker->setProperty("view", QStringLiteral("years"));
            }
        };
    };
    const auto deleteQuestion = [&](QQuickView &view) {
        carDetail(view);
        settle(400);
        // Asks every shown detail page, the car's page here, to ask about deleting its record.
        for (RecordDetailModel *detail : controller->findChildren<RecordDetailModel *>())
            if (detail->isShown())
                QMetaObject::invokeMethod(detail, "requestDelete");
    };
    const auto tooltip = [&](QQuickView &view) {
        stockList(view);
        settle(300);
        // The pointer is moved over the language menu button after the list has settled, so its
        // tooltip appears.
        hover(view, QStringLiteral("languageMenuButton"));
        // The tooltip's delay, then its fade.
        settle(900);
    };
    const auto formFocus = [&](QQuickView &view) {
        newCar(view);
        settle(600);
        // Through every field to Save: its focus ring.
        pressTab(view, 18);
    };
    const auto formDropdownFocus = [&](QQuickView &view) {
        newCar(view);
        settle(600);
        // Nine Tab presses from the form's start, stopping short of Save; the count depends on the
        // form's field order.
        pressTab(view, 9);
    };
    for (const bool dark : {false, true}) {
        const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
        shoot(QStringLiteral("date-picker-") + mode, 1280, 720, dark, QStringLiteral("en"), true, datePicker(false));
        shoot(QStringLiteral("date-picker-years-") + mode, 1280, 720, dark, QStringLiteral("en"), true, datePicker(true));
        shoot(QStringLiteral("delete-question-") + mode, 1280, 720, dark, QStringLiteral("en"), true, deleteQuestion);
        shoot(QStringLiteral("tooltip-") + mode, 1280, 720, dark, QStringLiteral("en"), true, tooltip);
        shoot(QStringLiteral("form-focus-save-") + mode, 1280, 720, dark, QStringLiteral("en"), true, formFocus);
        shoot(QStringLiteral("form-focus-dropdown-") + mode, 1280, 720, dark, QStringLiteral("en"), true, formDropdownFocus);
    }
    shoot(QStringLiteral("date-picker-arabic-light"), 1280, 720, false, QStringLiteral("ar"), true, datePicker(false));
    shoot(QStringLiteral("date-picker-arabic-dark"), 1280, 720, true, QStringLiteral("ar"), true, datePicker(false));
    shoot(QStringLiteral("delete-question-arabic-light"), 1280, 720, false, QStringLiteral("ar"), true, deleteQuestion);
    shoot(QStringLiteral("tooltip-arabic-light"), 1280, 720, false, QStringLiteral("ar"), true, tooltip);
    shoot(QStringLiteral("language-menu-arabic-light"), 1280, 720, false, QStringLiteral("ar"), true,
          openPopup(QStringLiteral("languageMenu")));
    // The keyboard in a list: Tab past the header, the rail (or the drawer's button) and the
    // toolbar to the list's row, then down one row: its focus ring.
    const auto key = [](QQuickView &view, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Like pressTab, but for any key and modifiers, pressed once.
        QKeyEvent press(QEvent::KeyPress, k, modifiers);
        QKeyEvent release(QEvent::KeyRelease, k, modifiers);
        QCoreApplication::sendEvent(&view, &press);
        QCoreApplication::sendEvent(&view, &release);
        settle(30);
    };
    // From the search field, as if Tab had brought the keyboard there.
    const auto fromSearch = [&](QQuickView &view) {
        // The list is selected and laid out first; otherwise there is no search field to focus.
        stockList(view);
        settle(300);
        if (auto *search = qobject_cast<QQuickItem *>(find(view.rootObject(), QStringLiteral("searchField"))))
            search->forceActiveFocus(Qt::TabFocusReason);
        settle(30);
    };
    const auto listRowFocus = [&](QQuickView &view) {
        fromSearch(view);
        // Four Tab presses from the search field, then Down.
        pressTab(view, 4);
        key(view, Qt::Key_Down);
    };
    shoot(QStringLiteral("keyboard-list-row-light"), 1280, 720, false, QStringLiteral("en"), true, listRowFocus);
    shoot(QStringLiteral("keyboard-list-row-dark"), 1280, 720, true, QStringLiteral("en"), true, listRowFocus);
    shoot(QStringLiteral("keyboard-list-row-narrow-light"), 720, 720, false, QStringLiteral("en"), true, listRowFocus);
    shoot(QStringLiteral("keyboard-list-row-arabic-light"), 1280, 720, false, QStringLiteral("ar"), true, listRowFocus);
    // The rail's selected destination by Tab.
    shoot(QStringLiteral("keyboard-rail-light"), 1280, 720, false, QStringLiteral("en"), true,
          [&](QQuickView &view) {
              fromSearch(view);
              // Shift+Backtab moves focus back from the search field; Down then moves within the
              // rail.
              key(view, Qt::Key_Backtab, Qt::ShiftModifier);
              key(view, Qt::Key_Down);
          });
    // The filter's options at their full width, on a narrow window.
    const auto filterPopup = [&](QQuickView &view) {
        // Uses the leads list, whose filter box opens the popup held in its popup property;
        // nothing opens if either is missing.
        selectCollection(view, QStringLiteral("leads"));
        settle(300);
        if (QObject *box = find(view.rootObject(), QStringLiteral("filterBox")))
            if (auto *popup = box->property("popup").value<QObject *>())
                QMetaObject::invokeMethod(popup, "open");
    };
    shoot(QStringLiteral("filter-popup-narrow-light"), 720, 720, false, QStringLiteral("en"), true, filterPopup);
    shoot(QStringLiteral("filter-popup-arabic-dark"), 1280, 720, true, QStringLiteral("ar"), true, filterPopup);
    // The language menu opened under the pointer: no tooltip over it.
    shoot(QStringLiteral("language-menu-hovered-light"), 1280, 720, false, QStringLiteral("en"), true,
          [&](QQuickView &view) {
              // The pointer rests on the button past its tooltip delay before the menu opens over
              // it.
              hover(view, QStringLiteral("languageMenuButton"));
              settle(900);
              openPopup(QStringLiteral("languageMenu"))(view);
          });
    // The end of a narrow detail page: the wide table's sideways scroll bar and the space
    // below the last card.
    const auto dealDetailEnd = [&](QQuickView &view) {
        dealDetail(view);
        settle(500);
        if (QObject *scroll = find(view.rootObject(), QStringLiteral("detailScroll")))
            if (auto *flick = scroll->property("contentItem").value<QObject *>())
                flick->setProperty("contentY", flick->property("contentHeight").toDouble() -
                                                   flick->property("height").toDouble());
    };
    shoot(QStringLiteral("deal-detail-end-narrow-dark"), 560, 800, true, QStringLiteral("en"), true, dealDetailEnd);
    shoot(QStringLiteral("deal-detail-end-narrow-arabic-light"), 560, 800, false, QStringLiteral("ar"), true, dealDetailEnd);
    shoot(QStringLiteral("stock-list-narrow-light"), 720, 720, false, QStringLiteral("en"), true, stockList);
    // Summaries that wrap: each amount stays with its currency.
    shoot(QStringLiteral("stock-list-wrapping-light"), 480, 720, false, QStringLiteral("en"), true, stockList);
    // At 480 wide the list's summaries wrap, in Arabic and dark mode here.
    shoot(QStringLiteral("stock-list-wrapping-arabic-dark"), 480, 720, true, QStringLiteral("ar"), true, stockList);
    shoot(QStringLiteral("new-car-form-narrow-light"), 720, 720, false, QStringLiteral("en"), true, newCar);
    shoot(QStringLiteral("stock-list-arabic-light"), 1280, 720, false, QStringLiteral("ar"), true, stockList);
    shoot(QStringLiteral("car-detail-arabic-dark"), 1280, 900, true, QStringLiteral("ar"), true, carDetail);
    shoot(QStringLiteral("deal-detail-arabic-light"), 1280, 1100, false, QStringLiteral("ar"), true, dealDetail);
    shoot(QStringLiteral("deal-detail-narrow-light"), 720, 1100, false, QStringLiteral("en"), true, dealDetail);
    shoot(QStringLiteral("home-wide-arabic-light"), 1280, 720, false, QStringLiteral("ar"), true);
    shoot(QStringLiteral("drawer-narrow-arabic-dark"), 720, 720, true, QStringLiteral("ar"), true,
          openPopup(QStringLiteral("navigationDrawer")));
    // The dashboard, empty and with the stock, and a report, on a fixed day of the stock's month.
    {
        // Fixes the clock to 10 March 2025, 10:00, until the block ends, so every date the
        // dashboard and reports compare falls in the stock's month.
        const Clock::Scope clock(Clock::fixedAt(QDateTime(QDate(2025, 3, 10), QTime(10, 0))));
        // While the filled store is held here, the two empty-dashboard scenes are shot; the store
        // is then put back.
        std::unique_ptr<RecordStore> full = AppControllerTestAccess::takeStore(*controller);
        for (const bool dark : {false, true})
            shoot(dark ? QStringLiteral("dashboard-empty-dark") : QStringLiteral("dashboard-empty-light"), 1280, 800,
                  dark, QStringLiteral("en"), true);
        AppControllerTestAccess::setStore(*controller, std::move(full));
        // Added only for the dashboard and report scenes; its name and wanted car are among the
        // texts treated as typed by the user.
        controller->store().putRecord(record(QStringLiteral("leads"), QStringLiteral("lead-1"),
                                            {{QStringLiteral("name"), Value(QStringLiteral("Sana Malik"))},
                                             {QStringLiteral("phone"), Value(QStringLiteral("0321 5550101"))},
                                             {QStringLiteral("wants"), Value(QStringLiteral("Honda City 2020+"))},
                                             {QStringLiteral("source"), Value(QStringLiteral("Walk-in"))},
                                             {QStringLiteral("status"), Value(QStringLiteral("Contacted"))},
                                             {QStringLiteral("followup"), Value(QStringLiteral("2025-03-09"))}}));
        // Reports are picked by their position in the definition's report list.
        const auto profitReport = [&](QQuickView &) { openReport(controller, controller->definition().reports[1]); };
        const auto agingReport = [&](QQuickView &) { openReport(controller, controller->definition().reports[0]); };
        for (const bool dark : {false, true}) {
            const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
            shoot(QStringLiteral("dashboard-") + mode, 1280, 900, dark, QStringLiteral("en"), true);
            shoot(QStringLiteral("report-profit-") + mode, 1280, 720, dark, QStringLiteral("en"), true, profitReport);
        }
        shoot(QStringLiteral("report-profit-narrow-light"), 560, 720, false, QStringLiteral("en"), true, profitReport);
        shoot(QStringLiteral("report-profit-arabic-dark"), 1280, 720, true, QStringLiteral("ar"), true, profitReport);
        shoot(QStringLiteral("dashboard-narrow-light"), 700, 1100, false, QStringLiteral("en"), true);
        // The actions: "Add cost" and "Sell this car" on a car in stock; both deal actions on a booked deal.
        shoot(QStringLiteral("actions-car-in-stock-light"), 1280, 720, false, QStringLiteral("en"), true,
              [&](QQuickView &) { pushRecordDetailPage(controller, QStringLiteral("cars"), QStringLiteral("car-1")); });
        shoot(QStringLiteral("actions-booked-deal-dark"), 1280, 720, true, QStringLiteral("en"), true,
              [&](QQuickView &) { pushRecordDetailPage(controller, QStringLiteral("deals"), QStringLiteral("deal-1")); });
        shoot(QStringLiteral("report-aging-arabic-light"), 1280, 720, false, QStringLiteral("ar"), true, agingReport);
        // Removed again, so the scenes after this block show the stock without the lead.
        controller->store().removeRecord(record(QStringLiteral("leads"), QStringLiteral("lead-1"), {}));
    }
    // The settings screen with sync off, on and after a failed run.
    controller->store().setSettings({{QStringLiteral("business"), QStringLiteral("Zaman Motors")},
                                    {QStringLiteral("address"), QStringLiteral("12 Jail Road, Lahore")},
                                    {QStringLiteral("phone"), QStringLiteral("+92 42 3575 1200")},
                                    {QStringLiteral("currency"), QStringLiteral("Rs")},
                                    {QStringLiteral("decimals"), qint64(0)}});
    // Today at 09:05 local time, in milliseconds since the epoch, written as the state's "last"
    // value.
    const qint64 lastSync = QDateTime(QDate::currentDate(), QTime(9, 5)).toMSecsSinceEpoch();
    // syncOn and syncError differ only in the error key; syncOffAfterReset holds nothing but an
    // error.
    const QByteArray syncOn = R"({"on":true,"v":"x","cursor":12,"shadow":{},"joined":true,"last":)" + QByteArray::number(lastSync) + "}";
    const QByteArray syncError = R"({"on":true,"v":"x","cursor":12,"shadow":{},"joined":true,"last":)"
                                 + QByteArray::number(lastSync) + R"(,"error":"No connection. Sync will try again later."})";
    const QByteArray syncOffAfterReset =
        R"({"error":"The sync password was changed on another device. Turn sync on again with the new password."})";
    // Opens Settings, then emits the sync button's clicked signal; nothing happens if the button
    // is not found.
    const auto openSyncDialog = [&](QQuickView &view) {
        selectSettings(view);
        settle(200);
        if (QObject *button = find(view.rootObject(), QStringLiteral("turnOnSyncButton")))
            QMetaObject::invokeMethod(button, "clicked");
    };
    // These two scenes come before useSyncState installs a sync service with a stored state.
    shoot(QStringLiteral("settings-sync-off-light"), 1280, 1300, false, QStringLiteral("en"), true, selectSettings);
    shoot(QStringLiteral("settings-sync-dialog-light"), 1280, 900, false, QStringLiteral("en"), true, openSyncDialog);
    // Each useSyncState call installs a new service over the same state file, so the scenes that
    // follow it show that state.
    useSyncState(controller, syncOn);
    shoot(QStringLiteral("settings-sync-on-light"), 1280, 1300, false, QStringLiteral("en"), true, selectSettings);
    shoot(QStringLiteral("settings-sync-on-dark"), 1280, 1300, true, QStringLiteral("en"), true, selectSettings);
    shoot(QStringLiteral("settings-narrow-light"), 720, 1400, false, QStringLiteral("en"), true, selectSettings);
    useSyncState(controller, syncError);
    shoot(QStringLiteral("settings-sync-error-light"), 1280, 1300, false, QStringLiteral("en"), true, selectSettings);
    useSyncState(controller, syncOffAfterReset);
    shoot(QStringLiteral("settings-sync-off-error-dark"), 1280, 1300, true, QStringLiteral("en"), true, selectSettings);
    shoot(QStringLiteral("settings-arabic-light"), 1280, 1300, false, QStringLiteral("ar"), true, selectSettings);
    // Removes the sync service, so the later scenes run without one.
    controller->installSyncService(nullptr);

    // A stored document that could not be read: the notice above every page.
    AppControllerTestAccess::unreadableDocuments(*controller).append({QStringLiteral("customers.json"),
                                            QStringLiteral("/home/dealer/.local/share/velmora/Tarnwell/tarnwell/customers.json.json"),
                                            QStringLiteral("cut short")});
    // Keeps a file under the same document name as the unreadable entry above, for the storage
    // notice.
    controller->dataFolder().keptFiles.insert(
        QStringLiteral("customers.json"),
        QStringLiteral("/home/dealer/.local/share/velmora/Tarnwell/tarnwell/customers.json.json.unreadable-20261216-104501"));
    // The notice is shown above the stock list.
    shoot(QStringLiteral("storage-notice-light"), 1280, 720, false, QStringLiteral("en"), true, stockList);
    shoot(QStringLiteral("storage-notice-narrow-dark"), 720, 720, true, QStringLiteral("en"), true, stockList);
    shoot(QStringLiteral("storage-notice-arabic-light"), 1280, 720, false, QStringLiteral("ar"), true, stockList);
    if (checkTranslations) {
        // Run after every scene, so its texts are reported under the scene name "thrown messages";
        // the printed count holds only scenes actually shown, not skipped twins.
        thrownMessages();
        out << checkedLanguage << ": " << shownScenes.size() << " scenes\n";
    }
    // The exit code covers scene failures, missing entries and QML warnings alike.
    return finish();
}
