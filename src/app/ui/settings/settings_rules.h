#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QString>

#include "json/json.h"

namespace tillora {

// How one setting is edited, decided from its key and value (first rule wins).
enum class SettingEditorKind {
    image,       // "logo", "favicon"
    toggle,      // a truth value
    dropDown,    // a key of the drop-down table
    multiSelect, // a key of the multi-select table, or a list value
    translated,  // a JSON object: its "en" and "ar" texts
    colour,      // a key ending "_color"
    secret,      // a key naming a password or an API or access key
    number,      // a number, or a key numeric by name
    text,        // anything else
};

SettingEditorKind settingEditorKind(const QString& key, const Json& value);

// The option list (a member of the tab's meta) of a drop-down or
// multi-select key; nothing for other keys.
std::optional<QString> dropDownListOf(const QString& key);
std::optional<QString> multiSelectListOf(const QString& key);

// Ends with "_port", "_interval" or "_timeout", or holds "precision".
bool isNumericSettingKey(const QString& key);
// A plain text setting shown over four lines ("…_description").
bool isLongTextSettingKey(const QString& key);

// The English help text under a key's editor, when it has one.
std::optional<QString> settingHelpText(const QString& key);
// The English unit shown at the end of a number field, when it has one.
std::optional<QString> settingUnitSuffix(const QString& key);
// The exchange rate provider whose key this is ("fixer", "forge",
// "currency_data_feed"), for the keys of those providers.
std::optional<QString> exchangeProviderOf(const QString& key);

// "mail_from_address" → "Mail from address"; a key of only "_" stays as it is.
QString humanizeSettingKey(const QString& key);

// The value a typed text writes, by the text rule (plain and secret text:
// blank is null, else the text as typed) or by the number rule (blank is
// null for a key numeric by name, else 0; an integer, else a decimal number,
// else the trimmed text).
Json settingTextValue(const QString& text);
Json settingNumberValue(const QString& key, const QString& text);

// One entry of an option list: its id and label, both texts.
struct SettingOption {
    QString id;
    QString label;
    bool operator==(const SettingOption&) const = default;
};

// The options of `meta[list]`: objects give id ("id", else "value") and label
// ("name", else "label", else the id), those with an empty id skipped; null
// entries skipped; any other entry is both id and label in its text form.
// A missing member, or one that is not a list, offers nothing.
std::vector<SettingOption> settingOptions(const Json& meta, const QString& list);

// The condition test of the cards: with `expected`, the text form of
// settings[key] equals it; without, the value is true, the number 1, a text
// "true" in any case or the text "1".
bool isSettingOn(const Json& settings, const QString& key, const std::optional<QString>& expected = std::nullopt);

// "#RRGGBB", "RRGGBB", "AARRGGBB" (any "#" removed, trimmed) as a colour;
// any other length or a text that is not hexadecimal names none.
std::optional<QColor> parseSettingColour(const QString& text);

// What an image setting shows: the address of its preview (none when empty)
// and the id of an image chosen but not yet shown.
struct SettingImage {
    std::optional<QString> previewUrl;
    std::optional<QString> imageId;
    bool hasImage() const { return previewUrl || (imageId && !imageId->isEmpty()); }
};
SettingImage settingImageOf(const Json& value);

}  // namespace tillora
