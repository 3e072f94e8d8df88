#pragma once

#include <memory>

#include "file_dialog_service.h"
#include "state/state.h"

namespace tillora {

// A platform without file dialogs: every call answers "not available".
class NoFileDialogs final : public platform::FileDialogService {
public:
    QCoro::Task<platform::FileDialogAnswer> openFile(platform::FileTypeFilter filter) override;
    QCoro::Task<platform::FileDialogAnswer> saveFile(QString suggestedName) override;
};

// The file dialogs as the runner registered them. The start-up overrides
// this with the runner's service; until then (and where the runner has
// none) every dialog is "not available".
inline const state::Provider<std::shared_ptr<platform::FileDialogService>> fileDialogsProvider(
    [](state::Ref&) -> std::shared_ptr<platform::FileDialogService> { return std::make_shared<NoFileDialogs>(); },
    {.name = "fileDialogsProvider"});

}  // namespace tillora
