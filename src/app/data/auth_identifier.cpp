/*
 * Keeps the cashier's identifier in one normalized form, so " Sara " and "sara" set the same state
 * and a blank one equals clear().
 */
#include "data/auth_identifier.h"

namespace tillora {

std::optional<QString> AuthIdentifier::build(state::Ref&)
{
    return std::nullopt;
}

void AuthIdentifier::set(const QString& identifier)
{
    const QString normalized = identifier.trimmed().toLower();
    setState(normalized.isEmpty() ? std::nullopt : std::optional<QString>(normalized));
}

void AuthIdentifier::clear()
{
    setState(std::nullopt);
}

}  // namespace tillora
