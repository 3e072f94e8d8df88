#pragma once

#include <QRegularExpression>
#include <QString>

#include "json/json.h"

namespace tillora {

// Order texts made ready for layout: the invisible direction marks (LRM,
// RLM, ALM, the embeddings and overrides, the isolates) and the zero-width
// no-break space are deleted; no-break, narrow no-break and thin spaces
// become plain spaces. Cloud texts carry these marks around numbers, and a
// stray one reorders a printed line.
QString san(const QString& text);

// `san` of every text inside `value`: maps keep their order, their keys
// become texts (not sanitised); lists keep theirs; other values as they are.
Json deepSan(const Json& value);

// The number part of a money text: a Western or Arabic-Indic digit, then
// any run of such digits, full stops, commas and the Arabic thousands and
// decimal separators.
const QRegularExpression& amountPattern();

// A record's name as a printed document shows it in `lang`: plain text, or
// translations given as an object or as its JSON text (productDisplayName);
// null gives the empty text.
QString printedName(const Json& name, const QString& lang);

}  // namespace tillora
