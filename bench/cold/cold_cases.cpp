#include "engine/engine_services.h"
#include "cold_cases.h"

#include "dealership_folder.h"
#include "process_memory.h"

#include "dealership/dealership_definition.h"
#include "model/clock.h"
#include "model/secure_store.h"
#include "screens/collection_list_model.h"
#include "engine/app_controller.h"
#include "store/document_write_queue.h"
#include "engine/record_operations.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace {
QCoro::Task<> flagWhenDone(QCoro::Task<> task, bool &done, std::string &failure)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        failure = e.what();
    } catch (...) {
        failure = "unknown error";
    }
    done = true;
}

// Runs the event loop until the task is done; its failure is thrown here.
void run(QCoro::Task<> task)
{
    bool done = false;
    std::string failure;
    auto wrapper = flagWhenDone(std::move(task), done, failure);
    // Blocks between events (the overload with a time limit would spin and take a core
    // from the workers).
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    if (!failure.empty())
        throw std::runtime_error(failure);
}

void spin(int milliseconds)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, milliseconds);
}

// How long a user takes at least from seeing the list to typing into its search box.
constexpr int userPauseMs = 300;

double msSince(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// A controller on the folder under root, as the program makes it, with the keyring
// replaced by memory and the clock fixed at the generated folder's today.
std::unique_ptr<AppController> makeController(const QString &root)
{
    // Each case is a process of its own: the services stay installed until it ends, and
    // are never uninstalled at exit, after the holders they restore are gone.
    EngineServices services;
    services.secureStore = std::make_unique<MemorySecureStore>();
    services.now = Clock::fixedAt(QDateTime(QDate(referenceYear, referenceMonth, referenceDay), QTime(10, 0)));
    services.dataRoot = root;
    // Never destroyed: at exit it would put back services whose holders are gone by then.
    static auto *installed = new std::optional<EngineServicesScope>;
    installed->reset();
    installed->emplace(std::move(services));
    auto controller = std::make_unique<AppController>();
    initAppController(controller.get(), dealershipDefinition());
    return controller;
}

QString documentsFolder(const QString &root)
{
    return QDir(root).filePath(dealershipDefinition().id);
}

qint64 jsonBytes(const QString &root)
{
    qint64 total = 0;
    for (const QFileInfo &f : QDir(documentsFolder(root)).entryInfoList({u"*.json.json"_s}, QDir::Files))
        total += f.size();
    return total;
}

qint64 recordCount(const AppController &controller)
{
    qint64 n = 0;
    for (const CollectionDefinition &c : controller.definition().collections)
        if (const Table *t = controller.store().findTable(c.key))
            n += t->size();
    return n;
}

void loadFolder(AppController *controller)
{
    run(loadStore(controller));
    if (!controller->unreadableDocuments().isEmpty())
        throw std::runtime_error("the folder has documents that could not be read");
    if (controller->store().tableFor(u"cars"_s).isEmpty())
        throw std::runtime_error("the folder holds no cars");
}

// The rows a window shows, with every role the list delegate reads.
void showRows(const CollectionListModel &model)
{
    for (int r = 0; r < std::min(20, model.rowCount()); ++r) {
        const QModelIndex i = model.index(r);
        for (int role : {int(CollectionListModel::RecordIdRole), int(CollectionListModel::TitleRole),
                         int(CollectionListModel::SummaryRole), int(CollectionListModel::HasBadgeRole),
                         int(CollectionListModel::BadgeLabelRole), int(CollectionListModel::BadgeColourRole)})
            model.data(i, role);
    }
}

// The car the save cases edit: one from the middle of the document.
Record carToEdit(AppController &controller)
{
    const Table &cars = controller.store().tableFor(u"cars"_s);
    Record car = cars.records()[cars.size() / 2];
    car.set(u"mileage"_s, numberOf(car.value(u"mileage")) + 1);
    return car;
}

QCoro::Task<> save(AppController *controller, Record car)
{
    co_await saveRecord(controller, car);
}

// The longest stretch the event loop could not run while watching: a 1 ms timer records
// the gaps between its ticks, and the watch's own start and end count as ticks.
class LoopWatch {
public:
    LoopWatch()
    {
        m_clock.start();
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
        spin(30);
    }
    void begin()
    {
        m_last = m_clock.nsecsElapsed();
        m_longest = 0;
        m_ticks = 0;
        m_watching = true;
    }
    void end()
    {
        tick();
        m_watching = false;
    }
    double longestMs() const { return double(m_longest) / 1e6; }
    int ticks() const { return m_ticks; }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        if (m_watching) {
            m_longest = std::max(m_longest, now - m_last);
            ++m_ticks;
        }
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    int m_ticks = 0;
    bool m_watching = false;
};

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
} // namespace

QJsonObject generateCase(const QString &root, int percent)
{
    if (percent < 1 || percent > 100)
        throw std::invalid_argument("the percentage must be from 1 to 100");
    auto controller = makeController(root);
    const FolderShape shape = FolderShape::atPercent(percent);
    fillDealershipStore(*controller, shape);
    QStringList keys{RecordStore::settingsKey, RecordStore::countersKey};
    for (const CollectionDefinition &c : controller->definition().collections)
        keys.append(c.key);
    // Every document is checked before any is written, so a folder is never half made.
    QJsonObject documents;
    QList<QByteArray> texts;
    QStringList tooLong;
    for (const QString &key : keys) {
        texts.append(documentText(*controller, key));
        const Table *table = controller->store().findTable(key);
        documents.insert(key, QJsonObject{{u"bytes"_s, texts.back().size()}, {u"records"_s, table ? table->size() : 0}});
        if (texts.back().size() > maxDocumentLength)
            tooLong.append(u"%1 (%2 bytes)"_s.arg(key).arg(texts.back().size()));
    }
    if (!tooLong.isEmpty())
        throw std::runtime_error("over the document limit: " + tooLong.join(u", "_s).toStdString() + "; "
                                 + QJsonDocument(documents).toJson(QJsonDocument::Compact).toStdString());
    for (qsizetype i = 0; i < keys.size(); ++i)
        run(writeDocumentBytes(controller->dataFolder(), documentStoreName(keys[i]), texts[i]));
    return {{u"case"_s, u"generate"_s},
            {u"percent"_s, percent},
            {u"records"_s, recordCount(*controller)},
            {u"json_bytes"_s, jsonBytes(root)},
            {u"documents"_s, documents}};
}

QJsonObject roundTripCase(const QString &root)
{
    // Every document read, then written again: the bytes must not change.
    QHash<QString, QByteArray> before;
    for (const QFileInfo &f : QDir(documentsFolder(root)).entryInfoList({u"*.json.json"_s}, QDir::Files)) {
        QFile file(f.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the folder");
        before.insert(f.fileName(), file.readAll());
    }
    auto controller = makeController(root);
    loadFolder(controller.get());
    RecordStore &store = controller->store();
    store.dirty.add(RecordStore::settingsKey);
    store.dirty.add(RecordStore::countersKey);
    for (const CollectionDefinition &c : controller->definition().collections)
        store.dirty.add(c.key);
    run(persist(controller.get()));
    QJsonArray changed;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QFile file(QDir(documentsFolder(root)).filePath(it.key()));
        if (!file.open(QIODevice::ReadOnly) || file.readAll() != it.value())
            changed.append(it.key());
    }
    return {{u"case"_s, u"roundtrip"_s}, {u"documents"_s, qint64(before.size())}, {u"changed"_s, changed},
            {u"identical"_s, changed.isEmpty()}};
}

QJsonObject loadCase(const QString &root)
{
    auto controller = makeController(root);
    const qint64 bytes = jsonBytes(root);
    resetPeak();
    const MemorySample before = sampleMemory();
    QElapsedTimer t;
    t.start();
    loadFolder(controller.get());
    const double ms = msSince(t);
    const MemorySample after = sampleMemory();
    return {{u"case"_s, u"load"_s},
            {u"ms"_s, ms},
            {u"records"_s, recordCount(*controller)},
            {u"json_bytes"_s, bytes},
            {u"rss_growth"_s, after.rss - before.rss},
            {u"peak_growth"_s, after.peak - before.rss},
            {u"heap_growth"_s, after.heap - before.heap},
            {u"rss_after"_s, after.rss}};
}

QJsonObject saveCase(const QString &root, bool withList)
{
    auto controller = makeController(root);
    loadFolder(controller.get());
    CollectionListModel list;
    if (withList) {
        list.setController(controller.get());
        list.setCollectionKey(u"cars"_s);
        showRows(list);
    }
    Record car = carToEdit(*controller);
    LoopWatch watch;
    QElapsedTimer t;
    watch.begin();
    t.start();
    run(save(controller.get(), car));
    const double ms = msSince(t);
    watch.end();
    if (withList)
        showRows(list);
    return {{u"case"_s, withList ? u"save-with-list"_s : u"save"_s},
            {u"ms"_s, ms},
            {u"longest_block_ms"_s, watch.longestMs()},
            {u"ticks"_s, watch.ticks()},
            {u"cars_bytes"_s, QFileInfo(QDir(documentsFolder(root)).filePath(u"cars.json.json"_s)).size()}};
}

QJsonObject searchCase(const QString &root, bool afterChange, bool atOnce)
{
    auto controller = makeController(root);
    loadFolder(controller.get());
    LoopWatch watch;
    // The user reaching for the search box after the list appeared or the save ended; the
    // event loop runs meanwhile. Its longest block tells what work done then costs the frames.
    double longestIdleBlock = 0;
    const auto pause = [&] {
        if (atOnce)
            return;
        watch.begin();
        spin(userPauseMs);
        watch.end();
        longestIdleBlock = std::max(longestIdleBlock, watch.longestMs());
    };
    QElapsedTimer t;
    CollectionListModel list;
    t.start();
    list.setController(controller.get());
    list.setCollectionKey(u"cars"_s);
    showRows(list);
    const double openMs = msSince(t);
    pause();

    const auto type = [&](const QString &text) {
        QElapsedTimer k;
        k.start();
        list.onSearchChanged(text);
        showRows(list);
        return msSince(k);
    };
    if (afterChange) {
        type(u"t"_s);
        type(QString());
        run(save(controller.get(), carToEdit(*controller)));
        showRows(list);
        pause();
    }
    const double first = type(u"t"_s);
    const int firstRows = list.rowCount();
    // Letters added, one taken back, then a second word.
    std::vector<double> later;
    QJsonArray laterMs;
    for (const QString &query : {u"to"_s, u"toy"_s, u"toyo"_s, u"toyot"_s, u"toyota"_s, u"toyot"_s, u"toyota"_s,
                                 u"toyota "_s, u"toyota c"_s, u"toyota co"_s, u"toyota cor"_s}) {
        later.push_back(type(query));
        laterMs.append(later.back());
    }
    return {{u"case"_s, afterChange ? u"search-after-change"_s : u"search"_s},
            {u"open_ms"_s, afterChange ? QJsonValue() : QJsonValue(openMs)},
            {u"pause_ms"_s, atOnce ? 0 : userPauseMs},
            {u"pause_longest_block_ms"_s, atOnce ? QJsonValue() : QJsonValue(longestIdleBlock)},
            {u"first_ms"_s, first},
            {u"first_rows"_s, firstRows},
            {u"later_median_ms"_s, median(later)},
            {u"later_max_ms"_s, *std::max_element(later.begin(), later.end())},
            {u"later_ms"_s, laterMs},
            {u"last_rows"_s, list.rowCount()}};
}
