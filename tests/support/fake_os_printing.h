#pragma once

#include <functional>
#include <vector>

#include <QByteArray>
#include <QString>

#include "printing_service.h"

namespace tillora::test {

// Operating-system printing for tests: records every job, answers direct
// prints with a chosen flag or refuses them, and has its dialog printed or
// cancelled.
class FakeOsPrinting final : public platform::PrintingService {
public:
    struct Job {
        QString printerId;  // empty for the dialog
        QString jobName;
        QByteArray pdf;
        bool viaDialog = false;
    };

    bool directAnswer = true;
    bool refuseDirect = false;
    bool dialogPrints = true;
    std::vector<platform::OsPrinter> installed;
    std::vector<Job> jobs;         // what reached a printer
    int dialogsShown = 0;
    // The preview pane; none unless a test gives one.
    std::function<QWidget*(QByteArray, QWidget*)> preview;

    std::vector<platform::OsPrinter> printers() const override { return installed; }

    QCoro::Task<bool> printDirect(QByteArray pdf, QString printerId, QString jobName) override
    {
        if (refuseDirect)
            throw platform::PrintJobRefused("the spooler refused the job");
        jobs.push_back({printerId, jobName, pdf, false});
        co_return directAnswer;
    }

    QCoro::Task<bool> printWithDialog(QByteArray pdf, QString jobName) override
    {
        ++dialogsShown;
        if (dialogPrints)
            jobs.push_back({QString(), jobName, pdf, true});
        co_return dialogPrints;
    }

    QWidget* createPreview(QByteArray pdf, QWidget* parent) override
    {
        return preview ? preview(std::move(pdf), parent) : nullptr;
    }
};

}  // namespace tillora::test
