#include "platform/system_print_service.h"

#include "model/logging.h"

#include <QCoroFuture>
#include <QCoroSignal>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QtConcurrent>

// The build defines TARNWELL_HAS_CUPS where it found CUPS (Linux); elsewhere the pages are
// painted on Qt's printer.
#ifdef TARNWELL_HAS_CUPS
#include <cups/cups.h>
#endif

#include <stdexcept>

namespace {
PrintPageFormat pageFormatOf(const QPrinter &printer)
{
    const QPageLayout layout = printer.pageLayout();
    const QRectF page = layout.fullRect(QPageLayout::Point);
    const QMarginsF margins = layout.margins(QPageLayout::Point);
    return {page.width(), page.height(), margins.left(), margins.top(), margins.right(), margins.bottom()};
}

void saveFile(const QString &path, const QByteArray &pdf)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit())
        throw std::runtime_error("Could not write " + path.toStdString() + ": " + file.errorString().toStdString());
}

#ifdef TARNWELL_HAS_CUPS
// Blocking: CUPS talks to the print server. Empty on success, else the server's message.
QString sendToPrinter(const QString &printerName, const QString &jobName, const QByteArray &pdf, int copies)
{
    // QPrinter names a CUPS instance "printer/instance"; the job goes to the printer.
    const QByteArray destination = printerName.section(u'/', 0, 0).toUtf8();
    const QByteArray title = jobName.toUtf8();
    cups_option_t *options = nullptr;
    int count = 0;
    // A4 pages placed whole on any paper the printer holds.
    count = cupsAddOption("fit-to-page", "true", count, &options);
    count = cupsAddOption("copies", QByteArray::number(std::max(1, copies)).constData(), count, &options);
    const int job = cupsCreateJob(CUPS_HTTP_DEFAULT, destination.constData(), title.constData(), count, options);
    cupsFreeOptions(count, options);
    if (job <= 0)
        return QString::fromUtf8(cupsLastErrorString());
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, destination.constData(), job, title.constData(), CUPS_FORMAT_PDF, 1) !=
        HTTP_STATUS_CONTINUE)
        return QString::fromUtf8(cupsLastErrorString());
    if (cupsWriteRequestData(CUPS_HTTP_DEFAULT, pdf.constData(), size_t(pdf.size())) != HTTP_STATUS_CONTINUE) {
        cupsFinishDocument(CUPS_HTTP_DEFAULT, destination.constData());
        return QString::fromUtf8(cupsLastErrorString());
    }
    if (cupsFinishDocument(CUPS_HTTP_DEFAULT, destination.constData()) > IPP_STATUS_OK_CONFLICTING)
        return QString::fromUtf8(cupsLastErrorString());
    return {};
}
#endif
} // namespace

QCoro::Task<bool> SystemPrintService::print(QString jobName, PrintBytesCallback bytes)
{
    return printWithPages(std::move(jobName), std::move(bytes), {});
}

QCoro::Task<bool> SystemPrintService::printWithPages(QString jobName, PrintBytesCallback bytes,
                                                    [[maybe_unused]] PrintPagesCallback pages)
{
    // The printer lives as long as the dialog that refers to it.
    auto *printer = new QPrinter(QPrinter::HighResolution);
    printer->setDocName(jobName);
    printer->setPageSize(QPageSize(QPageSize::A4));
    auto *dialog = new QPrintDialog(printer);
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    dialog->setWindowTitle(jobName);
    // open(), not exec(): the event loop goes on while the dialog is up.
    dialog->open();
    const int result = co_await qCoro(dialog, &QDialog::finished);
    // Resumed inside the dialog's signal: it goes at the next turn of the event loop, so
    // everything needed of the printer is read before this coroutine waits again.
    dialog->deleteLater();
    if (result != QDialog::Accepted)
        co_return false;

    const QByteArray pdf = bytes(pageFormatOf(*printer));
    if (printer->outputFormat() == QPrinter::PdfFormat) {
        saveFile(printer->outputFileName(), pdf);
        co_return true;
    }
#ifdef TARNWELL_HAS_CUPS
    const QString printerName = printer->printerName();
    const int copies = printer->copyCount();
    QFuture<QString> sending = QtConcurrent::run([=] { return sendToPrinter(printerName, jobName, pdf, copies); });
    const QString error = co_await sending;
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    co_return true;
#else
    // The system's printer driver gets the pages painted on it, on this thread (QPrinter
    // belongs to it), before the dialog and its printer go.
    if (!pages)
        throw std::runtime_error("This document cannot be sent to a printer; print it to a file instead");
    printer->setFullPage(true);
    pages(*printer);
    co_return true;
#endif
}
