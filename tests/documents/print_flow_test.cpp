/*
 * Tests printDocument against a fake PrintService that records each job name and asks for the
 * bytes twice, once per paper size. The fixture gives the controller a new RecordStore, and print
 * runs the flow's coroutine to its end through runTask. The tests cover job naming, one rendering
 * serving both papers, the cancel and failure outcomes, settings read anew at each print, and font
 * failures reported at every print.
 */
#include "documents/document_fonts.h"
#include "support/controller_access.h"
#include "documents/print_flow.h"
#include "engine/app_controller.h"
#include "model/async.h"
#include "qstring_print.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {
// Records what it was asked to print; asks for the bytes twice, with two paper sizes.
class FakePrintService : public PrintService {
public:
    // printed makes print return true and cancelled makes it return false; fails throws after the
    // job name is recorded but before any bytes are asked for.
    enum class Outcome { printed, cancelled, fails } outcome = Outcome::printed;
    QStringList jobNames;
    QList<QByteArray> bytes;

    QCoro::Task<bool> print(QString jobName, PrintBytesCallback callback) override
    {
        jobNames.append(jobName);
        // Suspends once, so the flow's handling of both the result and the exception is tested
        // after resuming from the event loop.
        co_await yieldToEventLoop();
        if (outcome == Outcome::fails)
            throw std::runtime_error("printer on fire");
        bytes.append(callback({595.28, 841.89, 0, 0, 0, 0}));
        bytes.append(callback({612, 792, 18, 18, 18, 18}));
        co_return outcome == Outcome::printed;
    }
};

class PrintFlow : public ::testing::Test {
protected:
    PrintFlow() { AppControllerTestAccess::setStore(controller, std::make_unique<RecordStore>()); }
    void print(PrintableDocument d)
    {
        // runTask waits for the coroutine and passes on what it throws, which
        // ServiceFailureReachesTheCaller depends on.
        runTask(printDocument(&controller, std::make_shared<PrintableDocument>(std::move(d)), service));
    }
    AppController controller;
    FakePrintService service;
};
} // namespace

TEST_F(PrintFlow, JobNameIsTitleAndNumberTrimmed)
{
    // The third expected name keeps three inner spaces, so the joined name " Receipt " + " " + "
    // RV-1 " is trimmed as a whole rather than part by part.
    const struct {
        const char16_t *title, *number, *job;
    } cases[] = {
        {u"Sale invoice", u"DL-0001", u"Sale invoice DL-0001"},
        {u"Stock aging", u"", u"Stock aging"},
        {u" Receipt ", u" RV-1 ", u"Receipt   RV-1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(printJobName({.title = QString::fromUtf16(c.title), .number = QString::fromUtf16(c.number)}),
                  QString::fromUtf16(c.job));
    print({.title = u"Sale invoice"_s});
    EXPECT_EQ(service.jobNames, QStringList({u"Sale invoice"_s}));
}

TEST_F(PrintFlow, RendersOnceWhateverThePaper)
{
    print({.title = u"Sale invoice"_s, .number = u"DL-0001"_s});
    ASSERT_EQ(service.bytes.size(), 2);
    EXPECT_TRUE(service.bytes[0].startsWith("%PDF-"));
    // The same bytes, not a second rendering.
    EXPECT_EQ(service.bytes[0].constData(), service.bytes[1].constData());
}

TEST_F(PrintFlow, CancelCompletesNormally)
{
    service.outcome = FakePrintService::Outcome::cancelled;
    EXPECT_NO_THROW(print({.title = u"Receipt"_s}));
    EXPECT_EQ(service.jobNames.size(), 1);
}

TEST_F(PrintFlow, ServiceFailureReachesTheCaller)
{
    service.outcome = FakePrintService::Outcome::fails;
    EXPECT_THROW(print({.title = u"Receipt"_s}), std::runtime_error);
    // The program goes on: the next print works.
    service.outcome = FakePrintService::Outcome::printed;
    print({.title = u"Receipt"_s});
    EXPECT_EQ(service.bytes.size(), 2);
}

TEST_F(PrintFlow, BusinessDetailsAreReadAtEveryPrint)
{
    controller.store().setSettings({{u"business"_s, u"First Motors"_s}});
    print({.title = u"A"_s});
    controller.store().setSettings({{u"business"_s, u"Second Motors"_s}});
    print({.title = u"A"_s});
    ASSERT_EQ(service.bytes.size(), 4);
    // Indexes 0 and 2 are the first callback of each print, so a different business name must
    // change the rendered bytes.
    EXPECT_NE(service.bytes[0], service.bytes[2]);
}

TEST_F(PrintFlow, FontFailureIsToldAndTheNextPrintTriesAgain)
{
    DocumentFontCache missing(DocumentFontAssets{.base = u"packages/none/fonts/Missing.ttf"_s});
    DocumentFontCacheScope cache(&missing);
    QStringList told;
    FailureReporterScope reporter([&](const QString &m) { told.append(m); });
    print({.title = u"Receipt"_s});
    print({.title = u"Receipt"_s});
    EXPECT_EQ(service.bytes.size(), 4) << "printed with the standard fonts";
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told[0].contains(u"fonts"_s));
    // Two attempts show that a failed load is not remembered: each print tries the font file
    // again.
    EXPECT_EQ(missing.loadAttempts(), 2);
}
