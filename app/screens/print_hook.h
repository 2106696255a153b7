#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>

class AppController;
struct PrintableDocument;

// The print flow the detail screen hands a built document to; installed by the documents
// subsystem at start-up. Without one the document is not printed.
using PrintDocumentFunction = std::function<QCoro::Task<>(AppController *, std::shared_ptr<PrintableDocument>)>;

