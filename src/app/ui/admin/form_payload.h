#pragma once

#include <QString>

#include "json/json.h"

namespace tillora {

// The request body of a form from its flat one: a key with points names an
// entry inside sub-objects ("options.paper_size"), one level per point.
// Keys with the same first part share one sub-object, which stands where the
// first of them stood; keys without a point are copied as they are.
Json nestDottedKeys(const Json& flat);

// What a translatable field sends: the language map read at open (so other
// languages travel unchanged) with "ar" set to the trimmed Arabic text, or
// the English one when the Arabic is empty, and "en" to the trimmed English
// text; an empty text removes its key.
Json translatablePayload(const Json& localeMap, const QString& arabic, const QString& english);

// A chosen relation as sent: the id as an integer when it reads as one,
// else the text itself.
Json relationPayload(const QString& chosen);

}  // namespace tillora
