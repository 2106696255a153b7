#pragma once

// The platform's print service as the print flow uses it: one print dialog per call.

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>

// The page the service has in mind, in points.
struct PrintPageFormat {
    double width = 0;
    double height = 0;
    double marginLeft = 0;
    double marginTop = 0;
    double marginRight = 0;
    double marginBottom = 0;
};

// Gives the complete PDF file; the service may call it more than once.
using PrintBytesCallback = std::function<QByteArray(const PrintPageFormat &)>;

class QPagedPaintDevice;
// Paints the same laid-out pages as the PDF on a printer's device, for a printer that is
// not sent the PDF itself; throws when the device cannot be painted.
using PrintPagesCallback = std::function<void(QPagedPaintDevice &)>;

class PrintService {
public:
    virtual ~PrintService() = default;
    // Shows the print dialog; true when the job was printed or saved, false when the user
    // cancelled. Throws with the service's error text when printing failed.
    virtual QCoro::Task<bool> print(QString jobName, PrintBytesCallback bytes) = 0;
    // The same, for a service that can also paint the pages on a printer; the others
    // take the bytes alone.
    virtual QCoro::Task<bool> printWithPages(QString jobName, PrintBytesCallback bytes, PrintPagesCallback pages)
    {
        Q_UNUSED(pages);
        return print(std::move(jobName), std::move(bytes));
    }
};
