// Kills a process that keeps saving and deleting records, importing files, restoring
// backups and syncing at random moments, many of them inside a document write, and checks
// after each kill that the data folder is whole, holds every change the process had
// acknowledged and holds a restore either whole or not at all. TARNWELL_CRASH_KILLS sets the number of
// kills (100 by default), TARNWELL_CRASH_SEED repeats a run.

#include "crash/crash_protocol.h"

#include "dealership/dealership_definition.h"
#include "model/accessors.h"
#include "engine/app_controller.h"
#include "store/data_folder.h"
#include "store/load_store.h"
#include "support/test_util.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <random>
#include <thread>

using namespace Qt::StringLiterals;

namespace {
int envNumber(const char *name, int fallback)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue(name, &ok);
    return ok ? n : fallback;
}

QString childProgram()
{
    return QCoreApplication::applicationDirPath() + u"/tarnwell_crash_child"_s;
}

// What the folder holds: "<collection> <id>" -> the record's marker.
using Records = QHash<QString, QString>;

struct Change {
    bool removed = false;
    QString marker;
};

// The model of the folder built from the child's lines: every record as last acknowledged,
// and the changes begun but not acknowledged, which may or may not have reached the disk.
struct Model {
    Records records;
    QHash<QString, Change> pending;
    // A restore under way: its changes land all together or not at all.
    struct Restore {
        QString token;
        QList<std::pair<QString, Change>> changes;
    };
    QList<std::pair<QString, Change>> restoreLines;
    std::optional<Restore> restoring;
    // Imports under way by token: their rows land all together or not at all.
    struct Import {
        QString collection;
        int rows = 0;
    };
    QHash<QString, Import> importing;
    qint64 acknowledged = 0;

    void apply(const QByteArray &output)
    {
        // A line the kill cut short is not a statement.
        const qsizetype end = output.lastIndexOf('\n');
        const QStringList lines = QString::fromUtf8(output.left(end + 1)).split(u'\n', Qt::SkipEmptyParts);
        for (const QString &line : lines) {
            const QStringList f = line.split(u' ');
            if (f[0] == u"restoring" && f.size() == 2) {
                restoring = Restore{f[1], std::exchange(restoreLines, {})};
            } else if (f[0] == u"restored" && restoring) {
                for (const auto &[key, change] : restoring->changes) {
                    if (change.removed)
                        records.remove(key);
                    else
                        records.insert(key, change.marker);
                    ++acknowledged;
                }
                restoring.reset();
            } else if (f[0] == u"refused-restore") {
                restoring.reset();
            } else if (f[0] == u"importing" && f.size() == 4) {
                importing.insert(f[2], Import{f[1], f[3].toInt()});
            } else if ((f[0] == u"imported" || f[0] == u"refused-import") && f.size() == 2) {
                importing.remove(f[1]);
            }
            if (f.size() < 3)
                continue;
            const QString key = f[1] + u' ' + f[2];
            if (f[0] == u"saving" && f.size() == 4) {
                pending.insert(key, Change{false, f[3]});
            } else if (f[0] == u"saved" && f.size() == 4) {
                records.insert(key, f[3]);
                pending.remove(key);
                ++acknowledged;
            } else if (f[0] == u"deleting") {
                pending.insert(key, Change{true, QString()});
            } else if (f[0] == u"deleted") {
                records.remove(key);
                pending.remove(key);
                ++acknowledged;
            } else if (f[0] == u"refused") {
                pending.remove(key);
            } else if (f[0] == u"restore-put" && f.size() == 4) {
                restoreLines.append({key, Change{false, f[3]}});
            } else if (f[0] == u"restore-drop") {
                restoreLines.append({key, Change{true, QString()}});
            }
        }
    }

    // The import under way that the record with this key and marker belongs to.
    const Import *importOf(const QString &key, const QString &marker) const
    {
        for (auto it = importing.cbegin(); it != importing.cend(); ++it)
            if (key.startsWith(it->collection + u' ') && marker.startsWith(it.key() + u'-'))
                return &*it;
        return nullptr;
    }

    void clearPending()
    {
        pending.clear();
        restoreLines.clear();
        restoring.reset();
        importing.clear();
    }
};

QString describe(const std::optional<QString> &marker)
{
    return marker ? u"present with "_s + *marker : u"absent"_s;
}

// Every stored document is strict JSON of its document's shape. `passed` holds the bytes
// of documents that passed before; the same bytes again need no second look.
QStringList checkDocuments(const QString &folder, QHash<QString, QByteArray> &passed)
{
    QSet<QString> collections;
    for (const CollectionDefinition &c : dealershipDefinition().collections)
        collections.insert(c.key);
    QStringList problems;
    const QStringList names = QDir(folder).entryList({u"*.json.json"_s}, QDir::Files);
    for (const QString &name : names) {
        QFile file(folder + u'/' + name);
        if (!file.open(QIODevice::ReadOnly)) {
            problems << name + u": cannot be read"_s;
            continue;
        }
        const QByteArray bytes = file.readAll();
        if (const auto it = passed.constFind(name); it != passed.cend() && *it == bytes)
            continue;
        const qsizetype before = problems.size();
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        if (error.error != QJsonParseError::NoError) {
            problems << name + u": not JSON ("_s + error.errorString() + u" at "_s + QString::number(error.offset)
                            + u')';
            continue;
        }
        const QString key = name.chopped(10); // ".json.json"
        if (key == u"settings") {
            if (!doc.isObject())
                problems << name + u": not an object"_s;
        } else if (key == u"counters") {
            const QJsonObject counters = doc.object();
            if (!doc.isObject())
                problems << name + u": not an object"_s;
            for (auto it = counters.begin(); it != counters.end(); ++it)
                if (!it.value().isDouble())
                    problems << name + u": counter "_s + it.key() + u" is not a number"_s;
        } else if (collections.contains(key)) {
            if (!doc.isArray())
                problems << name + u": not an array"_s;
            for (const QJsonValue &record : doc.array())
                if (!record.isObject() || record[u"id"_s].toString().isEmpty())
                    problems << name + u": an element is not a record with an id"_s;
        }
        if (problems.size() == before)
            passed.insert(name, bytes);
    }
    return problems;
}

// Loads the folder as the application does and reads every record's marker; checks that
// the numbers of numbered records are unique and never ahead of their counter.
Records loadRecords(const QString &root, QStringList &problems)
{
    std::optional<DataRootScope> dataRoot(std::in_place, root);
    AppController controller;
    initAppController(&controller, dealershipDefinition());
    try {
        runTask(loadStore(&controller));
    } catch (const std::exception &e) {
        problems << u"the folder does not load: "_s + QString::fromUtf8(e.what());
    }
    dataRoot.reset();
    if (!controller.isLoaded()) {
        problems << u"the folder did not load"_s;
        return {};
    }
    Records records;
    const RecordStore &store = controller.store();
    for (const CollectionDefinition &c : dealershipDefinition().collections) {
        const Table *table = store.findTable(c.key);
        if (!table)
            continue;
        QSet<QString> numbers;
        for (const Record &r : *table) {
            records.insert(c.key + u' ' + r.id, textValue(r, crashMarkerField(c.key)));
            if (!c.numberPrefix)
                continue;
            const QString number = textValue(r, u"number");
            if (numbers.contains(number))
                problems << c.key + u": the number "_s + number + u" is given twice"_s;
            numbers.insert(number);
            if (number.mid(c.numberPrefix->size()).toLongLong() > store.counter(c.key))
                problems << c.key + u": the number "_s + number + u" is ahead of its counter"_s;
        }
    }
    return records;
}

// The loaded records against the model: an acknowledged state must be there exactly; a
// pending change may have landed or not; a pending restore or import is there whole or
// not at all.
QStringList compare(const Model &model, const Records &loaded)
{
    QStringList problems;
    auto foundAt = [&](const QString &key) {
        const auto found = loaded.constFind(key);
        return found == loaded.cend() ? std::nullopt : std::optional<QString>(*found);
    };
    auto hadAt = [&](const QString &key) {
        const auto had = model.records.constFind(key);
        return had == model.records.cend() ? std::nullopt : std::optional<QString>(*had);
    };
    QSet<QString> restored;
    if (model.restoring) {
        QHash<QString, std::optional<QString>> next;
        for (const auto &[key, change] : model.restoring->changes)
            next.insert(key, change.removed ? std::nullopt : std::optional<QString>(change.marker));
        bool allOld = true, allNew = true;
        QStringList seen;
        for (auto it = next.cbegin(); it != next.cend(); ++it) {
            const std::optional<QString> found = foundAt(it.key());
            allOld = allOld && found == hadAt(it.key());
            allNew = allNew && found == *it;
            seen << it.key() + u": "_s + describe(found);
            restored.insert(it.key());
        }
        if (!allOld && !allNew)
            problems << u"the restore "_s + model.restoring->token + u" is there in part: "_s + seen.join(u", "_s);
    }
    QHash<const Model::Import *, int> imported;
    auto check = [&](const QString &key, const std::optional<QString> &had, const std::optional<QString> &found) {
        if (found == had || restored.contains(key))
            return;
        if (const auto it = model.pending.constFind(key); it != model.pending.cend()) {
            const std::optional<QString> next = it->removed ? std::nullopt : std::optional<QString>(it->marker);
            if (found == next)
                return;
        }
        problems << key + u": expected "_s + describe(had) + u", found "_s + describe(found);
    };
    for (auto it = model.records.cbegin(); it != model.records.cend(); ++it)
        check(it.key(), *it, foundAt(it.key()));
    for (auto it = loaded.cbegin(); it != loaded.cend(); ++it) {
        if (const Model::Import *import = model.importOf(it.key(), *it)) {
            ++imported[import];
            continue;
        }
        if (!model.records.contains(it.key()))
            check(it.key(), std::nullopt, *it);
    }
    for (auto it = model.importing.cbegin(); it != model.importing.cend(); ++it) {
        const int found = imported.value(&*it);
        if (found != 0 && found != it->rows)
            problems << u"the import "_s + it.key() + u" is there in part: "_s + QString::number(found) + u" of "_s
                            + QString::number(it->rows) + u" rows"_s;
    }
    return problems;
}

struct Kill {
    enum From { start, go, firstAcknowledgement, longRun } from;
    std::chrono::microseconds delay;
};

Kill drawKill(std::mt19937 &rng)
{
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // Some kills land while the child starts and loads, some just after it acknowledged its
    // first change, some after it began an import, a restore or a sync (which take up to
    // about a second); of the rest, some come within a few milliseconds of its first
    // change, the others anywhere in its first 300 ms.
    const int roll = uniform(0, 19);
    if (roll < 2)
        return Kill{Kill::start, std::chrono::microseconds(uniform(0, 300000))};
    if (roll < 4)
        return Kill{Kill::firstAcknowledgement, std::chrono::microseconds(uniform(0, 30000))};
    if (roll < 8)
        return Kill{Kill::longRun, std::chrono::microseconds(roll < 6 ? uniform(0, 30000) : uniform(0, 1000000))};
    return Kill{Kill::go, std::chrono::microseconds(roll < 9 ? uniform(0, 3000) : uniform(0, 300000))};
}

// Reads the child's output until it holds one of the lines begun by `starts` or the child is gone.
bool waitForLine(QProcess &child, QByteArray &output, const QList<QByteArray> &starts)
{
    auto found = [&] {
        for (const QByteArray &start : starts)
            if (output.startsWith(start) || output.contains('\n' + start))
                return true;
        return false;
    };
    const QDeadlineTimer deadline(std::chrono::seconds(60));
    while (!found() && child.state() == QProcess::Running && !deadline.hasExpired()) {
        child.waitForReadyRead(100);
        output += child.readAllStandardOutput();
    }
    return found();
}

std::unique_ptr<QProcess> startChild(const QString &root, const QString &seed)
{
    auto child = std::make_unique<QProcess>();
    child->start(childProgram(), {u"run"_s, root, seed});
    return child;
}

// Whether the kill left a temporary file that was not there after the last one: it came
// inside a document write.
bool leftNewTemporary(const QString &root, QHash<QString, QDateTime> &seen)
{
    bool found = false;
    const QDir folder(root + u"/tarnwell"_s);
    for (const QFileInfo &info : folder.entryInfoList({u"*.tmp"_s, u"*.restore"_s}, QDir::Files)) {
        if (seen.value(info.fileName()) != info.lastModified()) {
            seen.insert(info.fileName(), info.lastModified());
            found = true;
        }
    }
    return found;
}

// The stored documents of the data folder under root, with a restore's staged documents and
// its commit marker, copied to the same folder under copyRoot.
void copyDocuments(const QString &root, const QString &copyRoot)
{
    const QDir from(root + u"/tarnwell"_s);
    QDir to(copyRoot + u"/tarnwell"_s);
    to.removeRecursively();
    ASSERT_TRUE(to.mkpath(u"."_s));
    for (const QString &name : from.entryList({u"*.json.json"_s, u"*.restore"_s, u"restore.commit"_s}, QDir::Files))
        ASSERT_TRUE(QFile::copy(from.filePath(name), to.filePath(name))) << name.toStdString();
}
} // namespace

TEST(CrashSafety, KilledWritesKeepTheFolderWholeAndEveryAcknowledgedChange)
{
    QTemporaryDir root, copyRoot;
    ASSERT_TRUE(root.isValid() && copyRoot.isValid());

    QProcess fill;
    fill.start(childProgram(), {u"fill"_s, root.path()});
    ASSERT_TRUE(fill.waitForFinished(120000)) << fill.errorString().toStdString();
    ASSERT_EQ(fill.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(fill.exitCode(), 0) << fill.readAllStandardError().toStdString();

    Model model;
    QStringList problems;
    model.records = loadRecords(root.path(), problems);
    ASSERT_TRUE(problems.isEmpty()) << problems.join(u'\n').toStdString();
    ASSERT_GT(model.records.size(), 5000);

    const int kills = envNumber("TARNWELL_CRASH_KILLS", 100);
    const auto seed = quint32(envNumber("TARNWELL_CRASH_SEED", int(std::random_device()() & 0x7fffffff)));
    std::mt19937 rng(seed);
    auto childSeed = [&](int k) { return QString::number(seed) + u'x' + QString::number(k); };
    int failedKills = 0;
    QStringList firstProblems;
    QHash<QString, QByteArray> passedDocuments;
    QHash<QString, QDateTime> temporaries;
    int killsInWrites = 0, killsInRestores = 0, killsInRestoreCommits = 0, killsInImports = 0, killsInSyncs = 0;
    // The first kill waits for an acknowledged change, so that every run checks one.
    Kill kill{Kill::firstAcknowledgement, std::chrono::microseconds(0)};
    std::unique_ptr<QProcess> next;
    for (int k = 0; k < kills; ++k) {
        std::unique_ptr<QProcess> child = next ? std::move(next) : startChild(root.path(), childSeed(k));
        ASSERT_TRUE(child->waitForStarted(10000)) << child->errorString().toStdString();
        QByteArray output;
        if (kill.from != Kill::start) {
            EXPECT_TRUE(waitForLine(*child, output, {"ready\n"})) << child->readAllStandardError().toStdString();
            child->write("go\n");
            child->waitForBytesWritten(1000);
        }
        if (kill.from == Kill::firstAcknowledgement) {
            EXPECT_TRUE(waitForLine(*child, output, {"saved ", "deleted "}))
                << child->readAllStandardError().toStdString();
        }
        if (kill.from == Kill::longRun) {
            // A sync's pulled records are the only leads whose ids begin with the child's tag.
            EXPECT_TRUE(waitForLine(*child, output, {"importing ", "restoring ", "saving leads r"}))
                << child->readAllStandardError().toStdString();
        }
        std::this_thread::sleep_for(kill.delay);
        child->kill();
        child->waitForFinished(10000);
        output += child->readAllStandardOutput();
        // Only our SIGKILL may end the child: on Unix a crashed child's exit code is the
        // signal that ended it, so an abort or a fault of its own fails here.
        ASSERT_EQ(child->exitStatus(), QProcess::CrashExit)
            << "the child ended by itself: " << child->readAllStandardError().toStdString();
        ASSERT_EQ(child->exitCode(), SIGKILL)
            << "the child crashed by itself (signal " << child->exitCode()
            << "): " << child->readAllStandardError().toStdString();
        model.apply(output);
        if (leftNewTemporary(root.path(), temporaries))
            ++killsInWrites;
        if (model.restoring) {
            ++killsInRestores;
            if (QFileInfo::exists(root.path() + u"/tarnwell/restore.commit"_s))
                ++killsInRestoreCommits;
        }
        if (!model.importing.isEmpty())
            ++killsInImports;
        for (auto it = model.pending.cbegin(); it != model.pending.cend(); ++it)
            if (it.key().startsWith(u"leads "_s) && it.key().contains(u"-s-id"_s)) {
                ++killsInSyncs;
                break;
            }

        // The next child loads the folder while this one's remains are checked in a copy.
        ASSERT_NO_FATAL_FAILURE(copyDocuments(root.path(), copyRoot.path()));
        kill = drawKill(rng);
        if (kill.from != Kill::start && k + 1 < kills)
            next = startChild(root.path(), childSeed(k + 1));

        QStringList found = checkDocuments(copyRoot.path() + u"/tarnwell"_s, passedDocuments);
        const Records loaded = loadRecords(copyRoot.path(), found);
        if (!loaded.isEmpty() || found.isEmpty())
            found << compare(model, loaded);
        if (!found.isEmpty()) {
            ++failedKills;
            if (firstProblems.size() < 20)
                firstProblems << u"after kill "_s + QString::number(k) + u':' << found.mid(0, 10);
        }
        // What is on disk now is the start of the next round; a failure is counted once.
        if (!loaded.isEmpty())
            model.records = loaded;
        model.clearPending();
    }
    std::cout << "crash safety: seed " << seed << ", " << kills << " kills (" << killsInWrites
              << " inside a document write; " << killsInRestores << " during a restore, " << killsInRestoreCommits
              << " of them with its commit marker on disk; " << killsInImports << " during an import; " << killsInSyncs
              << " during a sync), " << model.acknowledged << " acknowledged changes checked, "
              << failedKills << " kills with failures" << std::endl;
    EXPECT_EQ(failedKills, 0) << firstProblems.join(u'\n').toStdString();
    EXPECT_GT(model.acknowledged, 0);
}
