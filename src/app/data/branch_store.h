#pragma once

#include <optional>

#include <QtGlobal>

#include "data/start_value_provider.h"
#include "state/state.h"

namespace tillora {

// "tillora_branch": the selected branch id as a decimal integer.
class BranchStore {
public:
    // Nothing when the file is missing, unreadable or not a whole number.
    static std::optional<qint64> load();
    static bool save(qint64 id);
    static void clear();
};

// The start value of selectedBranchProvider, replaced by the start-up.
inline const auto initialSelectedBranchProvider = startValueProvider<qint64>("initialSelectedBranch");

class SelectedBranchNotifier : public state::Notifier<std::optional<qint64>> {
public:
    std::optional<qint64> build(state::Ref& ref) override;
    // Saves, then takes the branch.
    void select(qint64 id);
    // Deletes the file, then no branch (sign-out, a refused token, a change of restaurant).
    void clear();
};

// The branch the till works for, or nothing before one is chosen.
inline const state::NotifierProvider<SelectedBranchNotifier> selectedBranchProvider({}, {.name = "selectedBranch"});

}  // namespace tillora
