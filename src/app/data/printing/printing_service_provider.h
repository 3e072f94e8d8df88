#pragma once

#include <memory>

#include "printing_service.h"
#include "state/state.h"

namespace tillora {

// Operating-system printing as the runner registered it. The application's
// entry overrides this with the runner's service; until then (and in tests
// that don't) it is one with no printers that refuses every job.
class NoOsPrinting final : public platform::PrintingService {
public:
    std::vector<platform::OsPrinter> printers() const override { return {}; }
    QCoro::Task<bool> printDirect(QByteArray pdf, QString printerId, QString jobName) override;
    QCoro::Task<bool> printWithDialog(QByteArray pdf, QString jobName) override;
    QWidget* createPreview(QByteArray pdf, QWidget* parent) override;
};

inline const state::Provider<std::shared_ptr<platform::PrintingService>> printingServiceProvider(
    [](state::Ref&) -> std::shared_ptr<platform::PrintingService> { return std::make_shared<NoOsPrinting>(); },
    {.name = "printingServiceProvider"});

}  // namespace tillora
