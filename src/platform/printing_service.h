#pragma once

#include <stdexcept>
#include <vector>

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

namespace tillora::platform {

// An installed printer as the operating system lists it.
struct OsPrinter {
    QString id;    // what a direct print is addressed to
    QString name;  // what people see
    bool isDefault = false;
    friend bool operator==(const OsPrinter&, const OsPrinter&) = default;
};

// The spooler would not take the job (unknown printer, no access, a job
// that could not start or was aborted).
class PrintJobRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Printing through the operating system: the installed printers, a direct
// print, the print dialog and a preview pane. The runner registers it in the
// "tillora/printing" slot; every PDF is printed page by page at its own page
// size, whatever paper the printer or the dialog offers.
class PrintingService {
public:
    virtual ~PrintingService() = default;

    virtual std::vector<OsPrinter> printers() const = 0;

    // Prints `pdf` to the printer `printerId` under `jobName`, no dialog.
    // Completes with true once the spooler took every page (false for a PDF
    // without pages); throws PrintJobRefused when it refused the job.
    virtual QCoro::Task<bool> printDirect(QByteArray pdf, QString printerId, QString jobName) = 0;

    // Shows the print dialog for `pdf`; completes when it closes: true when
    // the user printed, false when they cancelled.
    virtual QCoro::Task<bool> printWithDialog(QByteArray pdf, QString jobName) = 0;

    // A pane showing `pdf`, owned by `parent`.
    virtual QWidget* createPreview(QByteArray pdf, QWidget* parent) = 0;
};

}  // namespace tillora::platform
