#pragma once

#include <stdexcept>
#include <vector>

#include <QtGlobal>

#include "json/json.h"

namespace tillora {

// One page of a listed collection.
template <class T>
struct Page {
    std::vector<T> items;
    qint64 currentPage = 1;
    qint64 lastPage = 1;
    qint64 total = 0;
};

// A reply whose shape breaks the rules its reader holds it to (a page, a
// push reply); not an ApiException, since the call itself succeeded.
class ReplyShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a page from an unwrapped list reply: items from "data", else "rows",
// else the first list among the object's values in key order, or the reply
// itself when it is a list; numbers from "pagination". Throws ReplyShapeError.
Page<Json> readPage(const Json& reply);

}  // namespace tillora
