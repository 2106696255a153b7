#pragma once

// The system print dialog (QPrintDialog, opened without blocking). Print to file writes
// our PDF bytes as they are; a real printer gets the same bytes through CUPS.

#include "documents/print_service.h"

#include <QObject>

class SystemPrintService : public QObject, public PrintService {
    Q_OBJECT

public:
    using QObject::QObject;
    QCoro::Task<bool> print(QString jobName, PrintBytesCallback bytes) override;
};
