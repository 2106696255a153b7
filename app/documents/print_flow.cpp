#include "documents/print_flow.h"

#include "documents/document_pdf.h"
#include "engine/app_controller.h"
#include "model/async.h"
#include "model/business_details.h"
#include "text/translate.h"

QString printJobName(const PrintableDocument &document)
{
    return (document.title + u' ' + document.number).trimmed();
}

QCoro::Task<> printDocument(AppController *controller, std::shared_ptr<const PrintableDocument> document,
                            PrintService &service)
{
    // Read at every print, so a change on the settings screen shows on the next one.
    BusinessDetails business = businessDetailsOf(controller->store());
    PrintableDocument copy = *document;
    BusinessDetails forPdf = business;
    QCoro::Task<RenderedPdf> rendering = renderDocumentPdf(std::move(copy), std::move(forPdf));
    const RenderedPdf pdf = co_await std::move(rendering);
    if (!pdf.documentFonts)
        reportFailure(translate(QStringLiteral("The document fonts could not be loaded; the document uses the "
                                               "standard fonts.")));
    // Always the A4 layout, whatever paper the dialog has in mind. Arguments are bound to
    // locals first: g++ 12 destroys some temporaries of a co_await argument twice.
    PrintBytesCallback provideBytes = [bytes = pdf.bytes](const PrintPageFormat &) { return bytes; };
    // A printer that is not sent the PDF gets the same pages painted on it.
    PrintPagesCallback paintPages = [document, business = std::move(business), theme = pdf.theme](QPagedPaintDevice &device) {
        paintDocumentPages(device, *document, business, theme);
    };
    QString jobName = printJobName(*document);
    co_await service.printWithPages(std::move(jobName), std::move(provideBytes), std::move(paintPages));
}

PrintDocumentFunction printFlow(PrintService *service)
{
    return [service](AppController *controller, std::shared_ptr<PrintableDocument> document) {
        return printDocument(controller, std::move(document), *service);
    };
}
