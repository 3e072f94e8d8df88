#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/printing/receipt_printer.h"
#include "json/json.h"
#include "state/state.h"

namespace tillora {

class ApiClient;

// One printer of the branch's list in the back office, as the till reads it.
struct BackOfficePrinter {
    qint64 id = 0;
    QString name;
    std::optional<PrinterRole> role;
    std::optional<QString> host;
    qint64 port = 9100;
    qint64 widthDots = 576;
    std::optional<QString> kitchenId;
    std::optional<QString> deviceId;
    std::optional<qint64> branchId;
    bool active = true;

    // `languageCode` picks the name out of a translated one. A row that is
    // not an object, or whose numbers or branch are of another kind, throws
    // ReplyShapeError: the whole list is refused, not just that row.
    static BackOfficePrinter fromJson(const Json& row, const QString& languageCode);

    // The id a printer added from this one gets in the till's list: its
    // device id, else "bo-" and the back-office id.
    QString localId() const;

    // The values remembered on the till printer it was imported into.
    BackOfficeLink link() const;

    friend bool operator==(const BackOfficePrinter&, const BackOfficePrinter&) = default;
};

// The back office's printer list.
class PrinterDirectoryApi {
public:
    PrinterDirectoryApi(std::shared_ptr<ApiClient> client, QString languageCode);

    // The first page of "printers" (200 a page), of the branch when one is
    // given. Only that page is read.
    QCoro::Task<std::vector<BackOfficePrinter>> list(std::optional<qint64> branchId) const;

    static constexpr qint64 kPerPage = 200;

private:
    std::shared_ptr<ApiClient> client_;
    QString languageCode_;
};

namespace detail {
std::shared_ptr<PrinterDirectoryApi> buildPrinterDirectoryApi(state::Ref& ref);
}

// Rebuilt when the client or the app's language changes.
inline const state::Provider<std::shared_ptr<PrinterDirectoryApi>> printerDirectoryApiProvider(
    detail::buildPrinterDirectoryApi, {.name = "printerDirectoryApiProvider"});

}  // namespace tillora
