#pragma once

// The one road of every printed document: the business details from the settings, the
// PDF rendered once, and the print dialog of the platform's service.

#include "documents/print_service.h"
#include "model/printable_document.h"
#include "screens/print_hook.h"

#include <QCoroTask>

#include <memory>

class AppController;

// The title, a blank and the number, trimmed.
QString printJobName(const PrintableDocument &document);

// Completes once the dialog closed, whether the user printed, saved or cancelled. Throws
// when rendering or the service failed. When the document fonts could not be loaded the
// user is told, and the document prints with the standard fonts.
QCoro::Task<> printDocument(AppController *controller, std::shared_ptr<const PrintableDocument> document,
                            PrintService &service);

// The print function the screens call, over the service (which must outlive it).
PrintDocumentFunction printFlow(PrintService *service);
