#pragma once

#include <initializer_list>

#include <QString>

#include "json/json.h"

namespace tillora {

// The small readers that turn a cloud row (a JSON object) into the texts of
// a back-office list. A row that is not an object reads as an empty one.

// The text of the row's `key` entry; empty when absent or null.
QString fstr(const Json& row, const char* key);
// The text of the "name" of the row's `key` entry when that is an object
// whose name is not null; otherwise empty (a plain text entry too).
QString fnested(const Json& row, const char* key);
// A money entry: an object gives the text of its "formatted", else of its
// "amount", else empty; any other non-null value gives its text.
QString fmoney(const Json& row, const char* key);
// Whether the row's "is_active" is the boolean true (1 and "true" are not).
bool fbool(const Json& row);

// The row title of most resources: the first of "name", "reference_no",
// "order_number", "code", "currency_name", "username" that is not null and
// whose text is not empty; else "#" and the id's text ("#" alone without one).
QString _t(const Json& row);

// The row title by name alone: the name's text when it is not null (an empty
// name gives an empty title), else "#" and the id's text.
QString nameTitle(const Json& row);

// The texts that are not empty, joined with " · ".
QString joinPresent(std::initializer_list<QString> texts);

}  // namespace tillora
