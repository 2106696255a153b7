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
    QCoro::Task<RenderedPdf> rendering = renderDocumentPdf(std::move(copy), std::move(business));
    const RenderedPdf pdf = co_await std::move(rendering);
    if (!pdf.documentFonts)
        reportFailure(translate(QStringLiteral("The document fonts could not be loaded; the document uses the "
                                               "standard fonts.")));
    // Always the A4 layout, whatever paper the dialog has in mind. Arguments are bound to
    // locals first: g++ 12 destroys some temporaries of a co_await argument twice.
    PrintBytesCallback provideBytes = [bytes = pdf.bytes](const PrintPageFormat &) { return bytes; };
    QString jobName = printJobName(*document);
    co_await service.print(std::move(jobName), std::move(provideBytes));
}

PrintDocumentFunction printFlow(PrintService *service)
{
    return [service](AppController *controller, std::shared_ptr<PrintableDocument> document) {
        return printDocument(controller, std::move(document), *service);
    };
}
