// tarnwell_docbench: renders one document to PDF bytes in this process, first cold (the
// fonts not loaded yet) and then warm, and measures how long the event loop was held up
// meanwhile. bench/documents.py runs it in fresh processes and takes the medians.
//
//   tarnwell_docbench invoice|report [warm runs]
//
// Prints one JSON line: cold_ms, warm_ms (median), pages, bytes, peak_rss, max_block_ms and
// idle_block_ms (the same measure with nothing rendering, for the machine's noise).

#include "../cold/process_memory.h"
#include "documents/document_pdf.h"

#include <QApplication>
#include <QCoroSignal>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
PrintableDocument invoice()
{
    DocumentTable payments;
    payments.title = u"Payments received"_s;
    payments.headers = {u"Receipt"_s, u"Date"_s, u"Method"_s, u"Amount"_s};
    payments.rows = {{u"RV-0001"_s, u"10 Feb 2025"_s, u"Cash"_s, u"500,000"_s},
                     {u"RV-0002"_s, u"27 Feb 2025"_s, u"Bank lease release"_s, u"4,800,000"_s}};
    payments.numericColumns = {3};
    return {.title = u"Sale invoice"_s,
            .number = u"DL-0001"_s,
            .date = u"10 Feb 2025"_s,
            .rows = {{u"Customer"_s, u"Ayesha Khan"_s}, {u"ID card / passport"_s, u"35202-1234567-8"_s},
                     {u"Phone"_s, u"0321 7654321"_s}, {u"Car"_s, u"Honda Civic Oriel 1.8 2021"_s},
                     {u"Registration"_s, u"LEA-21-1234"_s}, {u"Chassis / VIN"_s, u"FC1-5001234"_s},
                     {u"Engine number"_s, u"R18Z1-7654321"_s}, {u"Colour"_s, u"Taffeta White"_s},
                     {u"Mileage"_s, u"45,210 km"_s}, {u"Payment"_s, u"Bank lease \u00B7 Meezan Bank"_s}},
            .tables = {payments},
            .totals = {{u"Sale price"_s, u"Rs 5,300,000"_s}, {u"Received"_s, u"Rs 5,300,000"_s},
                       {u"Balance"_s, u"Rs 0"_s}},
            .signatureLabels = {u"Buyer"_s, u"Authorised signatory"_s}};
}

// A stock report of 2,000 cars, about 60 pages.
PrintableDocument report()
{
    DocumentTable t;
    t.headers = {u"Car"_s, u"Registration"_s, u"Date in stock"_s, u"Days"_s, u"Total cost"_s, u"Asking"_s};
    for (int i = 0; i < 2000; ++i)
        t.rows.append({u"Toyota Corolla Altis 1.6 %1"_s.arg(2010 + i % 14), u"LEA-%1"_s.arg(1000 + i),
                       u"%1 Jan 2025"_s.arg(1 + i % 28, 2, 10, QChar(u'0')), QString::number(i % 400),
                       u"Rs %1,500,000"_s.arg(2 + i % 7), u"Rs %1,950,000"_s.arg(3 + i % 7)});
    t.totalsRow = QList<QString>{u"2,000 cars"_s, u""_s, u""_s, u""_s, u"Rs 9,000,000,000"_s, u"Rs 9,900,000,000"_s};
    t.numericColumns = {3, 4, 5};
    return {.title = u"Stock aging"_s, .date = u"16 Dec 2026"_s, .tables = {t}};
}

struct Run {
    double ms = 0;
    RenderedPdf pdf;
};

// Renders while a 1-ms timer on this thread notes the longest wait between its ticks.
QCoro::Task<Run> timedRender(const PrintableDocument &d, const BusinessDetails &b, double &maxBlock)
{
    QElapsedTimer since;
    since.start();
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        maxBlock = std::max(maxBlock, since.nsecsElapsed() / 1e6);
        since.restart();
    });
    ticker.start();
    QElapsedTimer clock;
    clock.start();
    Run run;
    // A local, not a temporary inside co_await (g++ 12).
    QCoro::Task<RenderedPdf> rendering = renderDocumentPdf(d, b);
    run.pdf = co_await std::move(rendering);
    run.ms = clock.nsecsElapsed() / 1e6;
    maxBlock = std::max(maxBlock, since.nsecsElapsed() / 1e6);
    co_return run;
}

// The longest wait between ticks of the same timer while nothing renders: what a busy
// machine's scheduler costs by itself.
QCoro::Task<double> idleBlock(std::chrono::milliseconds span)
{
    double maxBlock = 0;
    QElapsedTimer since;
    since.start();
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        maxBlock = std::max(maxBlock, since.nsecsElapsed() / 1e6);
        since.restart();
    });
    ticker.start();
    QTimer done;
    done.setSingleShot(true);
    done.start(span);
    co_await qCoro(&done, &QTimer::timeout);
    co_return maxBlock;
}

QCoro::Task<QJsonObject> bench(PrintableDocument d, int warmRuns)
{
    const BusinessDetails business{u"Crescent Motors"_s, u"14 Mall Road, Lahore"_s, u"0300 1234567"_s,
                                   u"Thank you for your business"_s};
    resetPeak();
    double maxBlock = 0;
    const Run cold = co_await timedRender(d, business, maxBlock);
    QList<double> warm;
    for (int i = 0; i < warmRuns; ++i)
        warm.append((co_await timedRender(d, business, maxBlock)).ms);
    std::sort(warm.begin(), warm.end());
    const double idle = co_await idleBlock(std::chrono::milliseconds(qint64(cold.ms + warm.value(0))));
    const QByteArray &bytes = cold.pdf.bytes;
    co_return QJsonObject{{u"cold_ms"_s, cold.ms},
                          {u"warm_ms"_s, warm.isEmpty() ? 0.0 : warm[warm.size() / 2]},
                          {u"pages"_s, int(bytes.count("/Type /Page\n") + bytes.count("/Type /Page "))},
                          {u"bytes"_s, qint64(bytes.size())},
                          {u"document_fonts"_s, cold.pdf.documentFonts},
                          {u"peak_rss"_s, sampleMemory().peak},
                          {u"max_block_ms"_s, maxBlock},
                          {u"idle_block_ms"_s, idle}};
}
} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.isEmpty() || (args[0] != u"invoice" && args[0] != u"report")) {
        std::fputs("usage: tarnwell_docbench invoice|report [warm runs]\n", stderr);
        return 2;
    }
    const int warmRuns = args.value(1, u"5"_s).toInt();
    int status = 0;
    QCoro::Task<QJsonObject> task = bench(args[0] == u"invoice" ? invoice() : report(), warmRuns);
    task.then([&](QJsonObject result) {
        std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
        app.quit();
    }, [&](const std::exception &e) {
        std::fprintf(stderr, "tarnwell_docbench: %s\n", e.what());
        status = 1;
        app.quit();
    });
    app.exec();
    return status;
}
