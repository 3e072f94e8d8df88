/*
 * Keeps the register facts needed to write money and store orders offline. They are drawn from a
 * cloud configuration plus the register and session ids, turned into a flat JSON object and
 * written to a settings file that a later load reads back. Reading is all or nothing: one value of
 * the wrong kind makes the stored object unusable, and load then gives default settings, as it
 * does when there is nothing to read. Absent values are written as null and read back as absent,
 * so both directions must agree on keys and kinds.
 */
#include "data/pos/offline_register.h"

#include "data/pos/offline_money.h"
#include "data/pos/pos_api.h"
#include "data/repositories/cloud_values.h"
#include "data/settings_file.h"

namespace tillora {

namespace {

Json orNull(const std::optional<qint64>& value)
{
    return value ? Json(*value) : Json();
}

Json orNull(const std::optional<QString>& value)
{
    return value ? Json(toUtf8(*value)) : Json();
}

// The id in the text of a cloud id: 12, 12.0 and "12" give 12.
std::optional<qint64> idInText(const Json& id)
{
    // The whole trimmed text must be a number: " 12 " gives 12, while "12a" or an empty text gives
    // nothing.
    bool ok = false;
    const qint64 parsed = apiIdOf(id).text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(parsed) : std::nullopt;
}

// Reading the stored file: a value under `key` is absent (missing or null),
// of its kind, or wrong, which spoils the whole file.
struct StoredReader {
    // Borrowed, so the JSON must outlive the reader.
    const Json& stored;
    // Once set it stays set; the getters go on returning values, and the caller looks at it after
    // the last read.
    bool damaged = false;

    const Json* value(const char* key) const { return presentValue(stored, key); }

    std::optional<qint64> whole(const char* key)
    {
        const Json* found = value(key);
        if (!found)
            return std::nullopt;
        // The kind is checked first, so the text "2" is damage here rather than a 2, and so is a
        // number that gives no whole one.
        auto number = found->is_number() ? cloudWholeNumber(found) : std::nullopt;
        damaged = damaged || !number;
        return number;
    }
    std::optional<QString> text(const char* key)
    {
        const Json* found = value(key);
        if (!found)
            return std::nullopt;
        if (!found->is_string()) {
            damaged = true;
            return std::nullopt;
        }
        return fromUtf8(found->get<std::string>());
    }
    std::optional<Json> object(const char* key)
    {
        const Json* found = value(key);
        if (!found)
            return std::nullopt;
        if (!found->is_object()) {
            damaged = true;
            return std::nullopt;
        }
        return *found;
    }
};

}  // namespace

QString OfflineRegisterSettings::format(const QString& languageCode, double amount) const
{
    return formatOfflineMoney(amount, currency, moneyExamples.value_or(Json()), languageCode, precision);
}

QString OfflineRegisterSettings::storageCurrency() const
{
    // Only the length is checked: " sar " gives "SAR", while an empty code and "EURO" give "USD".
    const QString code = currency.trimmed().toUpper();
    return code.size() == 3 ? code : QStringLiteral("USD");
}

bool OfflineRegisterSettings::countsFor(const std::optional<QString>& restaurantCode, const Json& configuration) const
{
    // The branch must be known: without that test, settings with no branch would match a
    // configuration that names none. Two absent restaurant codes do count as equal.
    return tenantSlug == restaurantCode && branchId &&
           cloudWholeNumber(presentValue(configuration, "branch_id")) == branchId;
}

OfflineRegisterSettings OfflineRegisterSettings::fromConfiguration(const Json& configuration, const Json& registerId,
                                                                   const Json& sessionId,
                                                                   const std::optional<QString>& restaurantCode)
{
    const Json* cart = presentValue(configuration, "cart");
    const Json* cartTotal = cart && cart->is_object() ? presentValue(*cart, "total") : nullptr;
    // Null when the cart or its total is absent or not an object, or the key is absent, so the
    // result can be used like that of presentValue.
    auto fromTotal = [cartTotal](const char* key) {
        return cartTotal && cartTotal->is_object() ? presentValue(*cartTotal, key) : nullptr;
    };

    OfflineRegisterSettings settings;
    if (const Json* currency = presentValue(configuration, "currency"))
        settings.currency = plainText(*currency);
    else if (const Json* currency = fromTotal("currency"))
        settings.currency = plainText(*currency);
    // A precision that gives no whole number is passed over for the cart total's; if that gives
    // none either, the settings' default stays.
    if (auto precision = cloudWholeNumber(presentValue(configuration, "currency_precision")))
        settings.precision = *precision;
    else if (auto precision = cloudWholeNumber(fromTotal("precision")))
        settings.precision = *precision;

    const Json* branch = presentValue(configuration, "branch");
    const Json* branchName = branch && branch->is_object() ? presentValue(*branch, "name") : nullptr;
    // The branch object's own name wins over the flat field.
    if (!branchName)
        branchName = presentValue(configuration, "branch_name");
    if (branchName)
        settings.branchName = plainText(*branchName);
    settings.branchId = cloudWholeNumber(presentValue(configuration, "branch_id"));
    settings.registerId = idInText(registerId);
    settings.sessionId = idInText(sessionId);
    settings.tenantSlug = restaurantCode;
    // Another kind must not be kept: it would be saved, and fromJson would then refuse the whole
    // file.
    if (const Json* examples = presentValue(configuration, "money_examples"); examples && examples->is_object())
        settings.moneyExamples = *examples;
    return settings;
}

Json OfflineRegisterSettings::toJson() const
{
    return Json{{"currency", toUtf8(currency)},
                {"precision", precision},
                {"branch_id", orNull(branchId)},
                {"branch_name", orNull(branchName)},
                {"tenant_slug", orNull(tenantSlug)},
                {"register_id", orNull(registerId)},
                {"session_id", orNull(sessionId)},
                {"money_examples", moneyExamples.value_or(Json())}};
}

std::optional<OfflineRegisterSettings> OfflineRegisterSettings::fromJson(const Json& stored)
{
    if (!stored.is_object())
        return std::nullopt;
    StoredReader read{stored};
    OfflineRegisterSettings settings;
    settings.currency = read.text("currency").value_or(QString());
    settings.precision = read.whole("precision").value_or(2);
    settings.branchId = read.whole("branch_id");
    settings.branchName = read.text("branch_name");
    settings.tenantSlug = read.text("tenant_slug");
    settings.registerId = read.whole("register_id");
    settings.sessionId = read.whole("session_id");
    settings.moneyExamples = read.object("money_examples");
    // Checked after all the reads, since one bad value refuses the rest: a precision stored as
    // text drops the currency and the ids as well.
    if (read.damaged)
        return std::nullopt;
    return settings;
}

OfflineRegisterSettings RegisterCacheStore::load() const
{
    const std::optional<Json> stored = SettingsFile(QLatin1String(fileName)).readJson();
    if (!stored)
        return {};
    return OfflineRegisterSettings::fromJson(*stored).value_or(OfflineRegisterSettings{});
}

bool RegisterCacheStore::save(const OfflineRegisterSettings& settings) const
{
    return SettingsFile(QLatin1String(fileName)).writeJson(settings.toJson());
}

namespace detail {

OfflineRegisterSettings loadOfflineRegisterSettings(state::Ref&)
{
    return RegisterCacheStore().load();
}

}  // namespace detail

}  // namespace tillora
