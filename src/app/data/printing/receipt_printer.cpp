/*
 * Converts printers and their back-office links to and from JSON, and selects the printers that
 * serve a role. The reading helpers treat a missing key and a null alike; a host, port or flag of
 * the wrong kind throws PrinterFormatError, while a printer's role and connection fall back to a
 * default. ReceiptPrinter::fromJson calls BackOfficeLink::fromJson for the nested link, so a bad
 * field there rejects the whole printer. printersForRole works on printers already in memory and
 * relies on isReachable.
 */
#include "data/printing/receipt_printer.h"

#include <cmath>

#include <QUuid>

namespace tillora {

namespace {

bool absent(const Json& map, const char* key)
{
    return !map.contains(key) || map.at(key).is_null();
}

std::optional<QString> optionalText(const Json& map, const char* key)
{
    if (absent(map, key))
        return std::nullopt;
    const auto& value = map.at(key);
    if (!value.is_string())
        throw PrinterFormatError(std::string("printer field ") + key + " must be text");
    return fromUtf8(value.get<std::string>());
}

// Takes the value rather than a map so that list elements can use it too; key serves only the
// error text. Fractions are cut towards zero: 9100.9 gives 9100 and -1.5 gives -1.
std::optional<qint64> optionalWhole(const Json& value, const char* key)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number())
        throw PrinterFormatError(std::string("printer field ") + key + " must be a number");
    if (value.is_number_float())
        return static_cast<qint64>(std::trunc(value.get<double>()));
    return value.get<qint64>();
}

qint64 wholeOr(const Json& map, const char* key, qint64 fallback)
{
    if (absent(map, key))
        return fallback;
    // Null is the one value for which optionalWhole returns nothing, and absent has ruled it out,
    // so the dereference is valid.
    return *optionalWhole(map.at(key), key);
}

bool truthOr(const Json& map, const char* key, bool fallback)
{
    if (absent(map, key))
        return fallback;
    const auto& value = map.at(key);
    if (!value.is_boolean())
        throw PrinterFormatError(std::string("printer field ") + key + " must be true or false");
    return value.get<bool>();
}

// Lenient where the other readers throw: a value that is not text, or a name not in the list,
// gives the fallback. A connection stored as "usb" or "Network" therefore reads as network and the
// printer is kept.
template <class E>
E memberOr(const Json& map, const char* key, std::initializer_list<std::pair<const char*, E>> members, E fallback)
{
    if (absent(map, key) || !map.at(key).is_string())
        return fallback;
    const auto text = map.at(key).get<std::string>();
    for (const auto& [name, member] : members) {
        if (text == name)
            return member;
    }
    return fallback;
}

// An unset text is written as null rather than left out, and optionalText reads that null back as
// unset.
Json textOrNull(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

Json wholeOrNull(const std::optional<qint64>& value)
{
    return value ? Json(*value) : Json(nullptr);
}

}  // namespace

QString printerRoleName(PrinterRole role)
{
    return role == PrinterRole::kitchen ? QStringLiteral("kitchen") : QStringLiteral("cashier");
}

QString printerConnectionName(PrinterConnection connection)
{
    // No default label, so a compiler can warn when a new connection has no case. Network breaks
    // out to the shared return below.
    switch (connection) {
    case PrinterConnection::system:
        return QStringLiteral("system");
    case PrinterConnection::dialog:
        return QStringLiteral("dialog");
    case PrinterConnection::network:
        break;
    }
    return QStringLiteral("network");
}

std::optional<PrinterRole> tryParsePrinterRole(const Json& value)
{
    if (!value.is_string())
        return std::nullopt;
    const auto text = value.get<std::string>();
    if (text == "cashier")
        return PrinterRole::cashier;
    if (text == "kitchen")
        return PrinterRole::kitchen;
    return std::nullopt;
}

BackOfficeLink BackOfficeLink::fromJson(const Json& map)
{
    BackOfficeLink link;
    link.id = wholeOr(map, "id", 0);
    link.name = optionalText(map, "name");
    // An unknown role becomes none here, unlike the printer's own role, which falls back to
    // cashier.
    link.role = map.contains("role") ? tryParsePrinterRole(map.at("role")) : std::nullopt;
    link.host = optionalText(map, "host");
    // The contains test guards at(), which throws on a missing key; a stored null is left to
    // optionalWhole, which turns it into none.
    link.port = map.contains("port") ? optionalWhole(map.at("port"), "port") : std::nullopt;
    link.widthDots = map.contains("widthDots") ? optionalWhole(map.at("widthDots"), "widthDots") : std::nullopt;
    link.kitchenId = optionalText(map, "kitchenId");
    link.active = truthOr(map, "active", true);
    return link;
}

Json BackOfficeLink::toJson() const
{
    Json map = Json::object();
    map["id"] = id;
    map["name"] = textOrNull(name);
    map["role"] = role ? Json(printerRoleName(*role).toStdString()) : Json(nullptr);
    map["host"] = textOrNull(host);
    map["port"] = wholeOrNull(port);
    map["widthDots"] = wholeOrNull(widthDots);
    map["kitchenId"] = textOrNull(kitchenId);
    map["active"] = active;
    return map;
}

ReceiptPrinter ReceiptPrinter::fromJson(const Json& map)
{
    if (!map.is_object())
        throw PrinterFormatError("a printer must be an object");
    ReceiptPrinter printer;
    // A record without an id gets a new random one at each parse, so reading the same text twice
    // gives two unequal printers. The id becomes lasting only once the toJson output is stored.
    printer.id = absent(map, "id") ? QUuid::createUuid().toString(QUuid::WithoutBraces) : jsonText(map.at("id"));
    printer.name = absent(map, "name") ? QStringLiteral("Printer") : jsonText(map.at("name"));
    printer.role = memberOr(map, "role", {{"cashier", PrinterRole::cashier}, {"kitchen", PrinterRole::kitchen}},
                            PrinterRole::cashier);
    printer.connection = memberOr(map, "connection",
                                  {{"network", PrinterConnection::network},
                                   {"system", PrinterConnection::system},
                                   {"dialog", PrinterConnection::dialog}},
                                  PrinterConnection::network);
    printer.host = optionalText(map, "host");
    printer.port = wholeOr(map, "port", 9100);
    printer.printerUrl = optionalText(map, "printerUrl");
    printer.printerName = optionalText(map, "printerName");
    printer.kitchenId = optionalText(map, "kitchenId");
    if (!absent(map, "categoryIds")) {
        const auto& ids = map.at("categoryIds");
        if (!ids.is_array())
            throw PrinterFormatError("printer field categoryIds must be a list");
        for (const auto& id : ids) {
            // Null is refused as well: optionalWhole would return nothing for it, and the
            // dereference below needs a value. One bad element rejects the whole printer.
            if (!id.is_number())
                throw PrinterFormatError("printer field categoryIds must hold numbers");
            printer.categoryIds.push_back(*optionalWhole(id, "categoryIds"));
        }
    }
    // rollPageWidthPoints sets its limit at 420 dots, so a printer stored without a width counts
    // as an 80 mm one.
    printer.widthDots = wholeOr(map, "widthDots", 576);
    printer.active = truthOr(map, "active", true);
    if (!absent(map, "backOffice")) {
        const auto& link = map.at("backOffice");
        // BackOfficeLink::fromJson does not check this itself, so it has to happen before the
        // call.
        if (!link.is_object())
            throw PrinterFormatError("printer field backOffice must be an object");
        printer.backOffice = BackOfficeLink::fromJson(link);
    }
    return printer;
}

Json ReceiptPrinter::toJson() const
{
    Json map = Json::object();
    map["id"] = id.toStdString();
    map["name"] = name.toStdString();
    map["role"] = printerRoleName(role).toStdString();
    map["connection"] = printerConnectionName(connection).toStdString();
    map["host"] = textOrNull(host);
    map["port"] = port;
    map["printerUrl"] = textOrNull(printerUrl);
    map["printerName"] = textOrNull(printerName);
    map["kitchenId"] = textOrNull(kitchenId);
    // Created as an array up front, so a printer without categories stores an empty list rather
    // than null.
    map["categoryIds"] = Json::array();
    for (qint64 category : categoryIds)
        map["categoryIds"].push_back(category);
    map["widthDots"] = widthDots;
    map["active"] = active;
    map["backOffice"] = backOffice ? backOffice->toJson() : Json(nullptr);
    return map;
}

// Judges only whether the field its connection needs is filled in; no printer is contacted. A
// system printer with a host but no printerUrl is not reachable.
bool ReceiptPrinter::isReachable() const
{
    switch (connection) {
    case PrinterConnection::dialog:
        return true;
    case PrinterConnection::network:
        return host && !host->isEmpty();
    case PrinterConnection::system:
        return printerUrl && !printerUrl->isEmpty();
    }
    // Reached only by a value outside the enum.
    return false;
}

// The result holds copies, so it stays valid when the source list changes. It is empty when no
// printer qualifies.
std::vector<ReceiptPrinter> printersForRole(const std::vector<ReceiptPrinter>& printers, PrinterRole role)
{
    std::vector<ReceiptPrinter> chosen;
    for (const auto& printer : printers) {
        if (printer.active && printer.role == role && printer.isReachable())
            chosen.push_back(printer);
    }
    return chosen;
}

}  // namespace tillora
