/*
 * Drives SystemPrintService::print through its real QPrintDialog. A zero-delay timer, set before
 * the call, finds the visible dialog once the event loop runs inside runTask, and acts as the user
 * would. The fixture's bytes callback counts its calls, keeps the page format it was given and
 * returns a fixed PDF. Against that callback the tests check three cases: accepting writes those
 * exact bytes to the chosen file, cancelling never asks for bytes, and an output path that cannot
 * be written makes print throw.
 */
#include "platform/system_print_service.h"
#include "support/test_util.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
QPrintDialog *openDialog()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QPrintDialog *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

// Once the dialog is up (the event loop runs meanwhile), does what the user would.
void whenDialogOpens(std::function<void(QPrintDialog *)> user)
{
    // The zero delay fires only when the event loop next runs, which is while print waits on the
    // dialog. A failing ASSERT_TRUE returns only from this lambda.
    QTimer::singleShot(0, [user = std::move(user)] {
        QPrintDialog *d = openDialog();
        ASSERT_TRUE(d) << "no print dialog";
        user(d);
    });
}

struct PrintServiceTest : ::testing::Test {
    SystemPrintService service;
    int calls = 0;
    PrintPageFormat format;
    // No rendering could produce this text, so a byte-for-byte match on the written file proves
    // the service stores what the callback returned.
    const QByteArray pdf = QByteArrayLiteral("%PDF-1.4\nour bytes, unchanged\n%%EOF\n");
    PrintBytesCallback bytes()
    {
        return [this](const PrintPageFormat &f) {
            ++calls;
            format = f;
            return pdf;
        };
    }
};
} // namespace

TEST_F(PrintServiceTest, PrintToFileWritesOurBytesWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"invoice.pdf"_s);
    whenDialogOpens([&](QPrintDialog *d) {
        d->printer()->setOutputFileName(path);
        d->done(QDialog::Accepted);
    });
    EXPECT_TRUE(runTask(service.print(u"Sale invoice DL-0001"_s, bytes())));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), pdf);
    EXPECT_EQ(calls, 1);
    // The callback must receive a real page format, not a default one with zero width.
    EXPECT_GT(format.width, 0);
    // Written through a temporary file that is gone now.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({u"invoice.pdf"_s}));
}

TEST_F(PrintServiceTest, CancelGivesFalseWithoutAskingForBytes)
{
    whenDialogOpens([](QPrintDialog *d) { d->reject(); });
    EXPECT_FALSE(runTask(service.print(u"Receipt"_s, bytes())));
    EXPECT_EQ(calls, 0);
    // Runs pending events before checking that no print dialog is still visible.
    processEvents();
    EXPECT_FALSE(openDialog());
}

TEST_F(PrintServiceTest, UnwritableFileFails)
{
    whenDialogOpens([](QPrintDialog *d) {
        d->printer()->setOutputFileName(u"/nonexistent-folder/x/out.pdf"_s);
        d->done(QDialog::Accepted);
    });
    // The output folder does not exist, so writing fails and print throws instead of returning
    // false.
    EXPECT_THROW(runTask(service.print(u"Receipt"_s, bytes())), std::runtime_error);
}
