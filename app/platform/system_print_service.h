#pragma once

// The system print dialog (QPrintDialog, opened without blocking). Print to file writes
// our PDF bytes as they are; a real printer gets the same bytes through CUPS where the
// build has it (Linux), and elsewhere (Windows) the same pages painted on Qt's printer.

#include "documents/print_service.h"

#include <QObject>

class SystemPrintService : public QObject, public PrintService {
    Q_OBJECT

public:
    using QObject::QObject;
    QCoro::Task<bool> print(QString jobName, PrintBytesCallback bytes) override;
    QCoro::Task<bool> printWithPages(QString jobName, PrintBytesCallback bytes, PrintPagesCallback pages) override;
};
