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

class PrintService {
public:
    virtual ~PrintService() = default;
    // Shows the print dialog; true when the job was printed or saved, false when the user
    // cancelled. Throws with the service's error text when printing failed.
    virtual QCoro::Task<bool> print(QString jobName, PrintBytesCallback bytes) = 0;
};
