#pragma once

#include <QString>

namespace tillora {

// The name to show in `lang` for a record name that is either plain text or
// JSON text of translations ({"en": "Tea", "ar": "شاي"}): the `lang` entry,
// else "en", else the first entry in the object's own order. Plain text, and
// JSON that is not a non-empty object, come back unchanged.
//
// This is the one name-picking rule of the till: the screen texts pass the
// screen's language, receipts and kitchen tickets the printer's.
QString productDisplayName(const QString& text, const QString& lang);

}  // namespace tillora
