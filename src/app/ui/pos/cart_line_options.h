#pragma once

#include <optional>

#include <QStringList>

#include "json/json.h"

namespace tillora {

class AppLocalizations;

// A cart line's chosen options as the register writes them, one text per
// option in the line's order: its name, ": " and the value labels joined
// with ", " ("Milk: Oat, Soy"), or the labels alone for an option without a
// name. Options without a label are left out; none when `options` is no map.
QStringList itemOptionLines(const Json& options, const AppLocalizations& l10n);

// The same choice in the form addItem takes, to ring the line up again:
// option id (else the line's key) as text → the one value id, or the list of
// them. Nothing when no option has a value id.
std::optional<Json> selectedOptionValues(const Json& options);

}  // namespace tillora
