#pragma once

#include <QString>

#include "json/json.h"

namespace tillora {

// A stored translatable value as a language map (a JSON object of language
// code to text): an object as it stands; a text holding an object in JSON
// form as that object; any other non-empty text T as {"en": T}; null or a
// blank text as the empty map.
Json readLocaleMap(const Json& value);

// The text of a language map's `code` entry; empty when absent or null.
QString localeEntry(const Json& localeMap, const char* code);

}  // namespace tillora
