// Renders the main screens to PNG files for people to look at:
//   xvfb-run -s '-screen 0 1920x1080x24' build/bin/tarnwell_screenshots [folder] [--languages=de,ja]
// (the folder defaults to screenshots/). Light and dark, wide and narrow, English and Arabic;
// with --languages, only the home screen, a list, a form and a detail page in each language.

#include "screens/quick_page_host.h"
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
#include "store/secure_store.h"
#include "sync/sync_service.h"
#include "text/language.h"
#include "ui/translator_bridge.h"
#include "ui/ui_setup.h"
#include "ui/ui_theme.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QTemporaryDir>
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
Record record(const QString &collection, const QString &id, const Values &values)
{
    return Record(collection, id, values);
}

// A small stock: cars in stock, reserved and sold, a customer, a deal with a cost.
void fillStock(RecordStore &store)
{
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
    LanguageSource source;
    source.options = [] { return interfaceLanguages(); };
    source.current = [] { return currentLanguage(); };
    source.ready = [] { return true; };
    source.choose = [](const QString &code) { detach(loadLanguage(code), QStringLiteral("Screenshot language")); };
    return source;
}

// Moves the pointer onto the middle of the named item, so its tooltip shows after its delay.
void hover(QQuickView &view, const QString &name)
{
    auto *item = qobject_cast<QQuickItem *>(find(view.rootObject(), name));
    if (!item)
        return;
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
    const QVariantList destinations = vm->property("destinations").toList();
    for (int i = 0; i < destinations.size(); ++i)
        if (destinations[i].toMap().value(QStringLiteral("collectionKey")).toString() == key)
            vm->setProperty("selectedIndex", i);
}

// Shows the Settings destination (the last one).
void selectSettings(QQuickView &view)
{
    QObject *vm = find(view.rootObject(), QStringLiteral("homeViewModel"));
    if (vm)
        vm->setProperty("selectedIndex", vm->property("destinations").toList().size() - 1);
}

// A sync service whose state document holds the given JSON, with keys and an account key.
void useSyncState(AppController *controller, const QByteArray &state)
{
    static QTemporaryDir dir;
    static DataFolder folder;
    static MemorySecureStore secure;
    folder.cachedDirectory = dir.path();
    secure.entries.insert(SyncService::encryptionKeyEntry, QString::fromLatin1(QByteArray(32, 'k').toBase64()));
    secure.entries.insert(SyncService::hmacKeyEntry, QString::fromLatin1(QByteArray(32, 'm').toBase64()));
    secure.entries.insert(SyncService::accountKeyEntry, QStringLiteral("q3Vd8KzP1mXw0aLrT5nYbE7cHs2uJgFo"));
    QFile file(dir.filePath(QStringLiteral("sync-state.json.json")));
    if (file.open(QIODevice::WriteOnly))
        file.write(state);
    file.close();
    SyncServiceParts parts;
    parts.dataFolder = &folder;
    parts.secureStore = &secure;
    controller->syncService = std::make_unique<SyncService>(parts);
    bool done = false;
    auto load = [](SyncService *s, bool *done) -> QCoro::Task<> {
        co_await s->loadSyncState();
        *done = true;
    };
    detach(load(controller->syncService.get(), &done), QStringLiteral("Screenshot sync state"));
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Leaves every record page open on the page host, so the next view starts on the home screen.
void closeRecordPages(AppController *controller)
{
    for (PageModel *page : controller->findChildren<PageModel *>())
        if (page->isShown())
            pageHost()->popPage(page);
    settle(50);
}
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    useApplicationStyle();
    QString folder = QStringLiteral("screenshots");
    QStringList languages;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QStringLiteral("--languages=")))
            languages = arg.mid(12).split(u',', Qt::SkipEmptyParts);
        else
            folder = arg;
    }
    QDir().mkpath(folder);

    auto *controller = new AppController(&app);
    controller->definition = &dealershipDefinition();
    controller->store = std::make_unique<RecordStore>();
    controller->store->reset();
    fillStock(*controller->store);
    auto *appearance = new SystemAppearance(false, &app);
    const UiServices ui = createUiServices(&app, appearance, tableLanguageSource());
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
    defaultHandler = qInstallMessageHandler(countingHandler);

    QTextStream out(stdout);
    int failures = 0;
    const auto shoot = [&](const QString &name, int width, int height, bool dark, const QString &language,
                           bool loaded, const std::function<void(QQuickView &)> &prepare = {}) {
        appearance->setDark(dark);
        ui.translator->setLanguage(language);
        settle(50);
        controller->loaded = loaded;
        QQuickView view(engine, nullptr);
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setColor(ui.theme->pageBackground());
        view.resize(width, height);
        if (!loadAppRoot(view)) {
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
        closeRecordPages(controller);
    };
    const auto openPopup = [](const QString &objectName) {
        return [objectName](QQuickView &view) {
            if (QObject *popup = find(view.rootObject(), objectName))
                QMetaObject::invokeMethod(popup, "open");
        };
    };

    const auto stockList = [](QQuickView &view) { selectCollection(view, QStringLiteral("cars")); };
    const auto carDetail = [&](QQuickView &view) {
        selectCollection(view, QStringLiteral("cars"));
        pushRecordDetailPage(controller, QStringLiteral("cars"), QStringLiteral("car-2"));
    };
    const auto dealDetail = [&](QQuickView &view) {
        selectCollection(view, QStringLiteral("deals"));
        pushRecordDetailPage(controller, QStringLiteral("deals"), QStringLiteral("deal-2"));
    };
    const auto newCar = [&](QQuickView &view) {
        selectCollection(view, QStringLiteral("cars"));
        const CollectionDefinition &cars = collectionDefinitionOf(*controller->definition, QStringLiteral("cars"));
        auto open = [](AppController *c, Record r) -> QCoro::Task<> { co_await openRecordEditor(nullptr, c, std::move(r)); };
        detach(open(controller, newRecord(*controller, cars)), QStringLiteral("Screenshot form"));
    };
    const auto finish = [&] {
        out.flush();
        if (qmlWarnings > 0)
            out << qmlWarnings << " QML warnings\n";
        return failures == 0 && qmlWarnings == 0 ? 0 : 1;
    };
    if (!languages.isEmpty()) {
        for (const QString &code : std::as_const(languages)) {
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
        return [&, years](QQuickView &view) {
            newCar(view);
            settle(600);
            QObject *box = find(view.rootObject(), QStringLiteral("editor_bought_date"));
            if (QObject *picker = find(box, QStringLiteral("datePicker"))) {
                QMetaObject::invokeMethod(picker, "open");
                if (years)
                    picker->setProperty("view", QStringLiteral("years"));
            }
        };
    };
    const auto deleteQuestion = [&](QQuickView &view) {
        carDetail(view);
        settle(400);
        for (RecordDetailModel *detail : controller->findChildren<RecordDetailModel *>())
            if (detail->isShown())
                QMetaObject::invokeMethod(detail, "requestDelete");
    };
    const auto tooltip = [&](QQuickView &view) {
        stockList(view);
        settle(300);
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
        const Clock::Scope clock(Clock::fixedAt(QDateTime(QDate(2025, 3, 10), QTime(10, 0))));
        std::unique_ptr<RecordStore> full = std::move(controller->store);
        controller->store = std::make_unique<RecordStore>();
        controller->store->reset();
        for (const bool dark : {false, true})
            shoot(dark ? QStringLiteral("dashboard-empty-dark") : QStringLiteral("dashboard-empty-light"), 1280, 800,
                  dark, QStringLiteral("en"), true);
        controller->store = std::move(full);
        controller->store->putRecord(record(QStringLiteral("leads"), QStringLiteral("lead-1"),
                                            {{QStringLiteral("name"), Value(QStringLiteral("Sana Malik"))},
                                             {QStringLiteral("phone"), Value(QStringLiteral("0321 5550101"))},
                                             {QStringLiteral("wants"), Value(QStringLiteral("Honda City 2020+"))},
                                             {QStringLiteral("source"), Value(QStringLiteral("Walk-in"))},
                                             {QStringLiteral("status"), Value(QStringLiteral("Contacted"))},
                                             {QStringLiteral("followup"), Value(QStringLiteral("2025-03-09"))}}));
        const auto profitReport = [&](QQuickView &) { openReport(controller, controller->definition->reports[1]); };
        const auto agingReport = [&](QQuickView &) { openReport(controller, controller->definition->reports[0]); };
        for (const bool dark : {false, true}) {
            const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
            shoot(QStringLiteral("dashboard-") + mode, 1280, 900, dark, QStringLiteral("en"), true);
            shoot(QStringLiteral("report-profit-") + mode, 1280, 720, dark, QStringLiteral("en"), true, profitReport);
        }
        shoot(QStringLiteral("dashboard-narrow-light"), 700, 1100, false, QStringLiteral("en"), true);
        // The actions: "Add cost" and "Sell this car" on a car in stock; both deal actions on a booked deal.
        shoot(QStringLiteral("actions-car-in-stock-light"), 1280, 720, false, QStringLiteral("en"), true,
              [&](QQuickView &) { pushRecordDetailPage(controller, QStringLiteral("cars"), QStringLiteral("car-1")); });
        shoot(QStringLiteral("actions-booked-deal-dark"), 1280, 720, true, QStringLiteral("en"), true,
              [&](QQuickView &) { pushRecordDetailPage(controller, QStringLiteral("deals"), QStringLiteral("deal-1")); });
        shoot(QStringLiteral("report-aging-arabic-light"), 1280, 720, false, QStringLiteral("ar"), true, agingReport);
        controller->store->removeRecord(record(QStringLiteral("leads"), QStringLiteral("lead-1"), {}));
    }
    // The settings screen with sync off, on and after a failed run.
    controller->store->setSettings({{QStringLiteral("business"), QStringLiteral("Zaman Motors")},
                                    {QStringLiteral("address"), QStringLiteral("12 Jail Road, Lahore")},
                                    {QStringLiteral("phone"), QStringLiteral("+92 42 3575 1200")},
                                    {QStringLiteral("currency"), QStringLiteral("Rs")},
                                    {QStringLiteral("decimals"), qint64(0)}});
    const qint64 lastSync = QDateTime(QDate::currentDate(), QTime(9, 5)).toMSecsSinceEpoch();
    const QByteArray syncOn = R"({"on":true,"v":"x","cursor":12,"shadow":{},"joined":true,"last":)" + QByteArray::number(lastSync) + "}";
    const QByteArray syncError = R"({"on":true,"v":"x","cursor":12,"shadow":{},"joined":true,"last":)"
                                 + QByteArray::number(lastSync) + R"(,"error":"No connection. Sync will try again later."})";
    const QByteArray syncOffAfterReset =
        R"({"error":"The sync password was changed on another device. Turn sync on again with the new password."})";
    const auto openSyncDialog = [&](QQuickView &view) {
        selectSettings(view);
        settle(200);
        if (QObject *button = find(view.rootObject(), QStringLiteral("turnOnSyncButton")))
            QMetaObject::invokeMethod(button, "clicked");
    };
    shoot(QStringLiteral("settings-sync-off-light"), 1280, 1300, false, QStringLiteral("en"), true, selectSettings);
    shoot(QStringLiteral("settings-sync-dialog-light"), 1280, 900, false, QStringLiteral("en"), true, openSyncDialog);
    useSyncState(controller, syncOn);
    shoot(QStringLiteral("settings-sync-on-light"), 1280, 1300, false, QStringLiteral("en"), true, selectSettings);
    shoot(QStringLiteral("settings-sync-on-dark"), 1280, 1300, true, QStringLiteral("en"), true, selectSettings);
    shoot(QStringLiteral("settings-narrow-light"), 720, 1400, false, QStringLiteral("en"), true, selectSettings);
    useSyncState(controller, syncError);
    shoot(QStringLiteral("settings-sync-error-light"), 1280, 1300, false, QStringLiteral("en"), true, selectSettings);
    useSyncState(controller, syncOffAfterReset);
    shoot(QStringLiteral("settings-sync-off-error-dark"), 1280, 1300, true, QStringLiteral("en"), true, selectSettings);
    shoot(QStringLiteral("settings-arabic-light"), 1280, 1300, false, QStringLiteral("ar"), true, selectSettings);
    controller->syncService.reset();

    // A stored document that could not be read: the notice above every page.
    controller->unreadableDocuments.append({QStringLiteral("customers.json"),
                                            QStringLiteral("/home/dealer/.local/share/velmora/Tarnwell/tarnwell/customers.json.json"),
                                            QStringLiteral("cut short")});
    controller->dataFolder.keptFiles.insert(
        QStringLiteral("customers.json"),
        QStringLiteral("/home/dealer/.local/share/velmora/Tarnwell/tarnwell/customers.json.json.unreadable-20261216-104501"));
    shoot(QStringLiteral("storage-notice-light"), 1280, 720, false, QStringLiteral("en"), true, stockList);
    shoot(QStringLiteral("storage-notice-narrow-dark"), 720, 720, true, QStringLiteral("en"), true, stockList);
    shoot(QStringLiteral("storage-notice-arabic-light"), 1280, 720, false, QStringLiteral("ar"), true, stockList);
    return finish();
}
