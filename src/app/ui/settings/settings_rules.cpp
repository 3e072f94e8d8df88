/*
 * Turns a setting's key and JSON value into what an editor shows, and typed text back into JSON.
 * Constant tables say what belongs to a key; settingEditorKind combines them with name patterns
 * and the value's type to choose an editor. The other functions read options, conditions, colours
 * and images out of loosely typed values. Nothing here keeps state, and input that doesn't fit
 * gives an empty result, false or plain text instead of an error.
 */
#include "ui/settings/settings_rules.h"

#include <utility>

#include "ui/admin/form_number.h"

namespace tillora {

namespace {

// One table row: a setting key and what belongs to it, which is a list name, a help text, a unit
// or a provider depending on the table.
struct KeyList {
    const char16_t* key;
    const char16_t* value;
};

constexpr KeyList kDropDowns[] = {
    {u"default_country", u"countries"},
    {u"default_locale", u"locales"},
    {u"default_timezone", u"timezones"},
    {u"default_date_format", u"date_formats"},
    {u"default_time_format", u"time_formats"},
    {u"start_of_week", u"days"},
    {u"end_of_week", u"days"},
    {u"auto_refresh_mode", u"modes"},
    {u"mail_mailer", u"mailers"},
    {u"mail_encryption", u"encryption_protocols"},
    {u"default_currency", u"currencies"},
    {u"currency_rate_exchange_service", u"exchange_services"},
    {u"auto_refresh_currency_rate_frequency", u"frequencies"},
};

constexpr KeyList kMultiSelects[] = {
    {u"supported_countries", u"countries"},
    {u"supported_locales", u"locales"},
    {u"supported_currencies", u"currencies"},
};

constexpr KeyList kHelpTexts[] = {
    {u"currency_precision", u"Decimals shown for money — leave empty for the currency default."},
    {u"auto_refresh_interval", u"Wait between refreshes. 1000–600000 milliseconds (1000 ms = 1 second)."},
    {u"auto_refresh_idle_timeout", u"Idle time before refreshing pauses. 10–3600 seconds."},
    {u"mail_port", u"Commonly 587 for TLS or 465 for SSL."},
    {u"logo", u"JPG, PNG, WEBP, GIF or HEIC. A square image around 512 × 512 px works everywhere."},
    {u"favicon", u"JPG, PNG, WEBP, GIF or HEIC. A square image around 64 × 64 px works everywhere."},
};

constexpr KeyList kUnits[] = {
    {u"auto_refresh_interval", u"ms"},
    {u"auto_refresh_idle_timeout", u"seconds"},
};

constexpr KeyList kProviders[] = {
    {u"fixer_access_key", u"fixer"},
    {u"forge_api_key", u"forge"},
    {u"currency_data_feed_api_key", u"currency_data_feed"},
};

// Scans from the top and returns a copy of the first match; the comparison is exact and
// case-sensitive. The array size is deduced, so rows can be added without keeping a count.
template <std::size_t N>
std::optional<QString> lookUp(const KeyList (&table)[N], const QString& key)
{
    for (const KeyList& entry : table) {
        if (key == QStringView(entry.key))
            return QString::fromUtf16(entry.value);
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> dropDownListOf(const QString& key)
{
    return lookUp(kDropDowns, key);
}

std::optional<QString> multiSelectListOf(const QString& key)
{
    return lookUp(kMultiSelects, key);
}

std::optional<QString> settingHelpText(const QString& key)
{
    return lookUp(kHelpTexts, key);
}

std::optional<QString> settingUnitSuffix(const QString& key)
{
    return lookUp(kUnits, key);
}

std::optional<QString> exchangeProviderOf(const QString& key)
{
    return lookUp(kProviders, key);
}

bool isNumericSettingKey(const QString& key)
{
    return key.endsWith(QLatin1String("_port")) || key.endsWith(QLatin1String("_interval"))
           || key.endsWith(QLatin1String("_timeout")) || key.contains(QLatin1String("precision"));
}

bool isLongTextSettingKey(const QString& key)
{
    return key.endsWith(QLatin1String("_description"));
}

// The order matters, since one setting can fit several rules. Tests that rely on the name alone
// also work when the value is null, as for a setting not filled in yet.
SettingEditorKind settingEditorKind(const QString& key, const Json& value)
{
    // Comes first because an image value may be an object, as settingImageOf accepts, and would
    // otherwise be taken for a translated text.
    if (key == QLatin1String("logo") || key == QLatin1String("favicon"))
        return SettingEditorKind::image;
    if (value.is_boolean())
        return SettingEditorKind::toggle;
    if (dropDownListOf(key))
        return SettingEditorKind::dropDown;
    if (multiSelectListOf(key) || value.is_array())
        return SettingEditorKind::multiSelect;
    if (value.is_object())
        return SettingEditorKind::translated;
    if (key.endsWith(QLatin1String("_color")))
        return SettingEditorKind::colour;
    // Stands before the number test so that a password or key stored as a JSON number is still
    // masked.
    if (key.contains(QLatin1String("password")) || key.contains(QLatin1String("api_key"))
        || key.contains(QLatin1String("access_key")))
        return SettingEditorKind::secret;
    // The name test catches numbers stored as text or null: "mail_port" with the value "587" gets
    // a number editor.
    if (value.is_number() || isNumericSettingKey(key))
        return SettingEditorKind::number;
    return SettingEditorKind::text;
}

QString humanizeSettingKey(const QString& key)
{
    QStringList pieces = key.split(u'_', Qt::SkipEmptyParts);
    // Empty parts are skipped in the split, so "mail__port" gives "Mail port" and a key of
    // underscores alone gives no parts. Past this check the first part has at least one character
    // to raise.
    if (pieces.isEmpty())
        return key;
    pieces.first()[0] = pieces.first()[0].toUpper();
    return pieces.join(u' ');
}

Json settingTextValue(const QString& text)
{
    if (text.trimmed().isEmpty())
        return nullptr;
    return toUtf8(text);
}

Json settingNumberValue(const QString& key, const QString& text)
{
    const QString trimmed = text.trimmed();
    // A field may be a number only because its value is one. Writing null there would make
    // settingEditorKind choose a text editor next time, so it gets 0; a key numeric by name can
    // take null and stay a number.
    if (trimmed.isEmpty())
        return isNumericSettingKey(key) ? Json(nullptr) : Json(0);
    if (std::optional<Json> number = readFormNumber(trimmed))
        return std::move(*number);
    return toUtf8(trimmed);
}

std::vector<SettingOption> settingOptions(const Json& meta, const QString& list)
{
    std::vector<SettingOption> options;
    const Json& entries = jsonMember(meta, toUtf8(list).c_str());
    if (!entries.is_array())
        return options;
    for (const Json& entry : entries) {
        if (entry.is_null())
            continue;
        if (!entry.is_object()) {
            options.push_back({jsonText(entry), jsonText(entry)});
            continue;
        }
        const Json& id = jsonMember(entry, "id");
        // Only a null "id" falls back to "value": {"value": "tls", "label": "TLS"} gives the id
        // "tls", while an entry whose "id" is an empty text is skipped.
        const QString idText = jsonText(id.is_null() ? jsonMember(entry, "value") : id);
        if (idText.isEmpty())
            continue;
        const Json& name = jsonMember(entry, "name");
        const Json& label = name.is_null() ? jsonMember(entry, "label") : name;
        options.push_back({idText, label.is_null() ? idText : jsonText(label)});
    }
    return options;
}

bool isSettingOn(const Json& settings, const QString& key, const std::optional<QString>& expected)
{
    const Json& value = jsonMember(settings, toUtf8(key).c_str());
    // An expected text replaces the truth test altogether, so a false value can satisfy the
    // condition when its text form is what was asked for.
    if (expected)
        return jsonText(value) == *expected;
    if (value.is_boolean())
        return value.get<bool>();
    // Only exactly 1 counts as on; 2 or -1 is off. Null, lists and objects fall through to false
    // at the end.
    if (value.is_number())
        return value.get<double>() == 1.0;
    if (value.is_string()) {
        const QString text = fromUtf8(value.get<std::string>());
        return text.toLower() == QLatin1String("true") || text == QLatin1String("1");
    }
    return false;
}

std::optional<QColor> parseSettingColour(const QString& text)
{
    QString digits = text.trimmed();
    digits.remove(u'#');
    // Six digits carry no alpha, so full opacity is put in front: "#3D4EF5" becomes "FF3D4EF5".
    // Eight digits are read with the alpha first, so "80FF0000" is a red with alpha 128.
    if (digits.size() == 6)
        digits.prepend(QLatin1String("FF"));
    if (digits.size() != 8)
        return std::nullopt;
    bool ok = false;
    const uint argb = digits.toUInt(&ok, 16);
    // toUInt takes a sign and spaces too; a colour is hexadecimal digits only.
    for (const QChar c : digits) {
        // A text such as "+1234567" has eight characters and converts, but fails here on the sign.
        // Characters beyond ASCII are mapped to 0, as isxdigit is undefined for negative char
        // values.
        if (!std::isxdigit(c.unicode() < 0x80 ? c.toLatin1() : 0))
            ok = false;
    }
    if (!ok)
        return std::nullopt;
    // fromRgba keeps the alpha byte; the QColor constructor that takes a QRgb would ignore it.
    return QColor::fromRgba(argb);
}

SettingImage settingImageOf(const Json& value)
{
    SettingImage image;
    if (value.is_object()) {
        const Json& url = jsonMember(value, "url");
        const QString preview = jsonText(url.is_null() ? jsonMember(value, "preview_image_url") : url);
        if (!preview.isEmpty())
            image.previewUrl = preview;
        // An object can give both an address and an id. An id with an empty text is stored as
        // well, which is why hasImage tests for emptiness.
        if (value.contains("id"))
            image.imageId = jsonText(value["id"]);
        return image;
    }
    if (value.is_null())
        return image;
    // A bare value is told apart by its prefix: text starting with "http" is an address, and other
    // text, such as "42", is an id. The latter gives an image without a preview.
    const QString text = jsonText(value);
    if (text.startsWith(QLatin1String("http")))
        image.previewUrl = text;
    else if (!text.isEmpty())
        image.imageId = text;
    return image;
}

}  // namespace tillora
