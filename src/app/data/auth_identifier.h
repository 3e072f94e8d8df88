#pragma once

#include <optional>

#include <QString>

#include "state/state.h"

namespace tillora {

// The identifier of the signed-in cashier, trimmed and lower-cased; none while
// nobody is signed in. Memory only.
class AuthIdentifier : public state::Notifier<std::optional<QString>> {
public:
    std::optional<QString> build(state::Ref& ref) override;

    // An identifier that is empty once trimmed counts as none.
    void set(const QString& identifier);
    void clear();
};

inline const state::NotifierProvider<AuthIdentifier> authIdentifierProvider({}, {.name = "authIdentifierProvider"});

}  // namespace tillora
