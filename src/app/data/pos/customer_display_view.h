#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QString>

#include "json/json.h"

namespace tillora {

// What the customer display reads of a cart snapshot and a promotion slide,
// as the cloud sends them: money values are objects with "formatted" and
// "amount"; names are plain text or objects of translations by language.

// The value's "formatted" text when it is an object that has one, else "".
QString displayMoney(const Json& value);
// True for an object whose "amount" is the number 0, or a text that reads as
// a number equal to 0; every other shape is not zero.
bool isZeroMoney(const Json& value);
// The name to show: of an object of translations the language's entry, else
// "en", else its first, else ""; anything else read as a record name.
QString pickDisplayName(const Json& value, const QString& languageCode);
// The first of `keys` that the object holds with a value other than null;
// null when none.
const Json& firstPresent(const Json& object, std::initializer_list<const char*> keys);

// The lines of a snapshot ("items"; only objects count), in order.
std::vector<const Json*> basketLines(const Json& snapshot);
// A line's identity, its "id" as text.
QString basketLineId(const Json& line);
// A line's quantity as a number ("qty"; a text is read as a number, and 1
// stands for what does not read as one).
double basketLineQuantity(const Json& line);

// Line id → quantity of the basket shown last.
using BasketIndex = std::map<QString, double>;
BasketIndex basketIndex(const Json& snapshot);
// The line the new snapshot grew: one not in `seen`, or with more than
// there; the last such in basket order. A lower or equal quantity is none.
std::optional<QString> grownBasketLine(const BasketIndex& seen, const Json& next);

// The header: the customer's name ("" for none), the order type's name and
// the item count as shown ("quantity", else the number of lines).
QString basketCustomerName(const Json& snapshot, const QString& languageCode);
QString basketOrderTypeName(const Json& snapshot);
QString basketItemCount(const Json& snapshot);

// A line as shown: its quantity text ("1" when missing), name, the names of
// its chosen option values joined by " · ", the takeaway tag, note and price.
struct BasketLineView {
    QString id;
    QString quantity;
    QString name;
    QString options;
    bool takeaway = false;
    QString note;
    QString price;
};
BasketLineView basketLineView(const Json& line, const QString& languageCode);

// One row of the totals above "Total": its label (an English text to
// translate, or a tax's own name) and money text.
struct BasketTotalRow {
    QString label;
    bool translate = true;
    QString money;
};
// Subtotal; discount and charges unless zero; each tax with an amount that
// is neither empty nor zero ("Tax" for one without a name). Rows with no
// money text are left out.
std::vector<BasketTotalRow> basketTotalRows(const Json& snapshot, const QString& languageCode);

// A promotion slide as shown.
struct SlideView {
    QString id;
    QString thumbnail;
    QString name;
    QString price;
};
SlideView slideView(const Json& slide, const QString& languageCode);

}  // namespace tillora
