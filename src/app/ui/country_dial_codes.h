#pragma once

#include <optional>
#include <span>

#include <QString>

namespace tillora {

// One country of the dial-code table: its ISO 3166-1 alpha-2 code and its
// international dial code ("+" and the calling code).
struct CountryDialCode {
    const char16_t* iso;
    const char16_t* dial;
};

// Every country the till knows a dial code for, in the order the country
// picker lists them when the register names no countries (the Gulf and the
// Levant first).
std::span<const CountryDialCode> countryDialCodes();

// The dial code of an ISO code (blanks around it and letter case don't
// matter); nothing for empty text or a code the table does not hold.
std::optional<QString> dialCodeFor(const QString& iso);

// Phone numbers reach the till in ASCII, Arabic-Indic (U+0660-U+0669) and
// Eastern Arabic-Indic (U+06F0-U+06F9) digits, with or without the country
// code or the trunk zero. These reduce them to comparable ASCII digits.

// The text with every Arabic-Indic and Eastern Arabic-Indic digit turned
// into its ASCII digit; "+", blanks and punctuation stay where they are.
QString normalizePhoneInput(const QString& text);
// Only the digits, in order, as ASCII digits.
QString phoneDigits(const QString& text);
// The digits without their leading zeros, but never shorter than one digit
// when there is one ("000" gives "0").
QString phoneSignificantDigits(const QString& text);
// The significant digits when they are 9 or fewer, else their last 9: the
// national number, whichever way the prefix was written.
QString phoneTail(const QString& text);

// Whether `candidate` is the number typed as `typed`. Two long numbers (more
// than 9 significant digits each) must agree in full; only when one side has
// 9 or fewer is the last-9 comparison used, so two different international
// numbers that share their last nine digits are not one customer.
bool samePhoneNumber(const QString& typed, const QString& candidate);

}  // namespace tillora
