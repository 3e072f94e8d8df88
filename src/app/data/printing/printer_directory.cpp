/*
 * Turns the back office's printer list into checked values the merge can use. The list call
 * fetches one page and passes its rows in turn to fromJson, which leans on the small readers for
 * numbers, texts, names and the active flag. A null field falls back to a default or stays empty,
 * while a number or branch of the wrong kind throws and ends the whole call.
 */
#include "data/printing/printer_directory.h"

#include <cmath>

#include "data/locale_store.h"
#include "data/remote/api_client.h"
#include "data/sync/api_client_provider.h"

namespace tillora {

namespace {

const Json& member(const Json& row, const char* key)
{
    return jsonMember(row, key);
}

// A whole number from a number (reals truncated) or nothing for null; any
// other kind refuses the list.
std::optional<qint64> optionalNumber(const Json& value, const char* key)
{
    if (value.is_null())
        return std::nullopt;
    if (!value.is_number())
        throw ReplyShapeError(std::string("back-office printer field ") + key + " must be a number");
    // Truncation goes towards zero: 9100.9 gives 9100 and -1.5 gives -1.
    if (value.is_number_float())
        return static_cast<qint64>(std::trunc(value.get<double>()));
    return value.get<qint64>();
}

// Nothing for a missing or null value, or one whose text is blank.
std::optional<QString> trimmedText(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    QString text = jsonText(value).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// The name may be plain text, an object of translations, or such an object written out as a JSON
// string. Translations are tried in the order asked-for language, "en", first entry; a null or
// blank plain value ends as "Printer".
QString nameOf(const Json& given, const QString& languageCode)
{
    const Json* value = &given;
    // Declared out here because `value` may point into it until the function returns.
    std::optional<Json> decoded;
    if (value->is_string()) {
        decoded = parseJson(QByteArray::fromStdString(value->get<std::string>()));
        if (decoded && decoded->is_object())
            value = &*decoded;
    }
    if (value->is_object() && !value->empty()) {
        const std::string language = toUtf8(languageCode);
        if (value->contains(language))
            return jsonText(value->at(language));
        if (value->contains("en"))
            return jsonText(value->at("en"));
        return jsonText(value->begin().value());
    }
    if (!value->is_null()) {
        const QString text = jsonText(*value).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return QStringLiteral("Printer");
}

// Null counts as active. Of the numbers only 1 does, so 0 and 2 give false, and any other kind,
// text included, reads as inactive.
bool activeOf(const Json& value)
{
    if (value.is_null())
        return true;
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() == 1.0;
    return false;
}

}  // namespace

BackOfficePrinter BackOfficePrinter::fromJson(const Json& row, const QString& languageCode)
{
    if (!row.is_object())
        throw ReplyShapeError("a back-office printer is not an object");
    const Json& branch = member(row, "branch");
    // A null branch passes, so a row can still name its branch by the flat branch_id.
    if (!branch.is_null() && !branch.is_object())
        throw ReplyShapeError("back-office printer field branch must be an object");
    BackOfficePrinter printer;
    printer.id = optionalNumber(member(row, "id"), "id").value_or(0);
    printer.name = nameOf(member(row, "name"), languageCode);
    printer.role = tryParsePrinterRole(member(row, "role"));
    printer.host = trimmedText(member(row, "host"));
    printer.port = optionalNumber(member(row, "port"), "port").value_or(9100);
    // "58mm" gives 384 dots; any text that does not start with 58, such as "80mm", gives 576.
    printer.widthDots = jsonText(member(row, "paper_size")).startsWith(QLatin1String("58")) ? 384 : 576;
    printer.kitchenId = trimmedText(member(row, "kitchen_id"));
    printer.deviceId = trimmedText(member(row, "device_id"));
    const auto nested = optionalNumber(member(branch, "id"), "branch.id");
    // Read even when the nested id is there, so a branch_id of the wrong kind refuses the row in
    // either case. With nested 3 and flat 5 the branch is 3.
    const auto flat = optionalNumber(member(row, "branch_id"), "branch_id");
    printer.branchId = nested ? nested : flat;
    printer.active = activeOf(member(row, "is_active"));
    return printer;
}

QString BackOfficePrinter::localId() const
{
    if (deviceId && !deviceId->isEmpty())
        return *deviceId;
    return QStringLiteral("bo-") + QString::number(id);
}

BackOfficeLink BackOfficePrinter::link() const
{
    BackOfficeLink link;
    link.id = id;
    link.name = name;
    link.role = role;
    link.host = host;
    link.port = port;
    link.widthDots = widthDots;
    link.kitchenId = kitchenId;
    link.active = active;
    return link;
}

PrinterDirectoryApi::PrinterDirectoryApi(std::shared_ptr<ApiClient> client, QString languageCode)
    : client_(std::move(client)), languageCode_(std::move(languageCode))
{
}

QCoro::Task<std::vector<BackOfficePrinter>> PrinterDirectoryApi::list(std::optional<qint64> branchId) const
{
    // Copied into the coroutine's frame, since this object may be destroyed while the reply is
    // awaited; past the co_await no member is touched.
    auto client = client_;
    const QString languageCode = languageCode_;
    Json query = Json::object();
    query["per_page"] = kPerPage;
    if (branchId)
        query["branch_id"] = *branchId;
    const auto page = co_await client->list(QStringLiteral("printers"), std::move(query));
    std::vector<BackOfficePrinter> printers;
    printers.reserve(page.items.size());
    for (const Json& row : page.items)
        printers.push_back(BackOfficePrinter::fromJson(row, languageCode));
    co_return printers;
}

namespace detail {

std::shared_ptr<PrinterDirectoryApi> buildPrinterDirectoryApi(state::Ref& ref)
{
    return std::make_shared<PrinterDirectoryApi>(ref.watch(apiClientProvider), ref.watch(localeProvider));
}

}  // namespace detail

}  // namespace tillora
