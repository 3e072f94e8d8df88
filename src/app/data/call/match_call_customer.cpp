/*
 * Looks for a caller in two passes over the customer list, by number and then by name. The first
 * pass covers the whole list before any name is tried, so a matching number further down beats a
 * matching name higher up.
 */
#include "data/call/match_call_customer.h"

namespace tillora {

namespace {

constexpr qsizetype kDigitsCompared = 9;

// Keeps ASCII 0 to 9 only; digits of other scripts are dropped like spaces and signs.
QString asciiDigits(const QString& text)
{
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits;
}

}  // namespace

std::optional<Json> matchCallCustomer(const Json& customers, const QString& phone)
{
    if (!customers.is_array())
        return std::nullopt;
    const QString digits = asciiDigits(phone);
    if (digits.size() >= kDigitsCompared) {
        // "+44 7700 900123" and "07700 900123" both give the key 700900123.
        const QString key = digits.right(kDigitsCompared);
        for (const Json& customer : customers) {
            if (!customer.is_object())
                continue;
            const QString theirs = asciiDigits(jsonText(jsonMember(customer, "phone")));
            if (theirs.size() >= kDigitsCompared && theirs.right(kDigitsCompared) == key)
                return customer;
        }
    }
    const QString wanted = phone.trimmed().toLower();
    // Without this, an empty phone would match the first customer with a blank name.
    if (wanted.isEmpty())
        return std::nullopt;
    for (const Json& customer : customers) {
        if (customer.is_object() && jsonText(jsonMember(customer, "name")).trimmed().toLower() == wanted)
            return customer;
    }
    return std::nullopt;
}

}  // namespace tillora
