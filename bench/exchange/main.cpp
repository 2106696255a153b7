// tarnwell_exchangebench: one import case per process, so that each peak memory figure
// is the case's own. bench/exchange.py drives it.
//
//   tarnwell_exchangebench read <file>              readImportTable of the file's bytes
//   tarnwell_exchangebench import <file> <collection> the table into the collection of a
//                                                  fresh store (read first, not timed)
//
// Prints one JSON line: ms (the case alone), peak_mb (resident at most during the case),
// rows, and for import the count created, the refusal if any, and the longest time the
// event loop was held (max_block_ms), measured by a 1 ms timer.

#include "cold/process_memory.h"
#include "dealership/dealership_definition.h"
#include "engine/app_controller.h"
#include "exchange/collection_import.h"
#include "model/async.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

double mib(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}

void print(const QJsonObject &o)
{
    std::puts(QJsonDocument(o).toJson(QJsonDocument::Compact).constData());
}

int readCase(const QString &path)
{
    const QByteArray bytes = readAll(path);
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    qsizetype rows = 0;
    QString error;
    // Kept until the time is taken: freeing it is not part of reading (the program
    // frees it on a worker after the import).
    ImportTable table;
    try {
        table = readImportTable(bytes, path);
        rows = qsizetype(table.rows.size());
    } catch (const ImportError &e) {
        error = e.message();
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    print({{u"ms"_qs, ms}, {u"peak_mb"_qs, mib(sampleMemory().peak)}, {u"rows"_qs, double(rows)}, {u"error"_qs, error}});
    return error.isEmpty() ? 0 : 1;
}

int importCase(const QString &path, const QString &collection)
{
    QTemporaryDir root;
    DataRootScope dataRoot(root.path());
    AppController controller;
    initAppController(&controller, dealershipDefinition());
    ImportTable table = readImportTable(readAll(path), path);
    const qsizetype rows = qsizetype(table.rows.size());

    // The event loop's longest hold while the import runs.
    QElapsedTimer sinceTick;
    qint64 longestNs = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestNs = std::max(longestNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });

    resetPeak();
    QElapsedTimer timer;
    timer.start();
    sinceTick.start();
    ticker.start();
    int count = 0;
    QString refusal;
    bool done = false;
    auto run = [&]() -> QCoro::Task<> {
        try {
            const ImportOutcome outcome = co_await importRows(&controller, collection, std::move(table));
            count = outcome.count;
        } catch (const UserError &e) {
            refusal = e.message();
        }
        done = true;
    };
    detach(run(), u"import"_qs);
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    ticker.stop();
    print({{u"ms"_qs, ms},
           {u"peak_mb"_qs, mib(sampleMemory().peak)},
           {u"rows"_qs, double(rows)},
           {u"count"_qs, count},
           {u"refusal"_qs, refusal},
           {u"max_block_ms"_qs, double(longestNs) / 1e6}});
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 2 && args[0] == u"read")
        return readCase(args[1]);
    if (args.size() == 3 && args[0] == u"import")
        return importCase(args[1], args[2]);
    std::fputs("usage: tarnwell_exchangebench read <file> | import <file> <collection>\n", stderr);
    return 2;
}
