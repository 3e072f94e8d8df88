#pragma once

#include <optional>

#include <QString>
#include <QStringList>

namespace tillora {

// What a customer-display process is started for: the cart whose basket it
// shows, and the till's restaurant and language (both passed on unchecked).
struct CustomerDisplayLaunch {
    QString cartId;
    std::optional<QString> locale;
    std::optional<QString> tenantSlug;

    friend bool operator==(const CustomerDisplayLaunch&, const CustomerDisplayLaunch&) = default;
};

// The file a till leaves in the support folder for the display it starts.
inline constexpr auto kCustomerDisplayRequestFile = "customer_display_request";
// How old a request may be and still be taken.
inline constexpr qint64 kCustomerDisplayRequestMaxAgeMs = 30'000;

// From the arguments ("--customer-display <cart> [--tenant <code>] [--locale
// <lang>]"), else from TILLORA_CUSTOMER_DISPLAY ("cart|code|lang"); else none.
std::optional<CustomerDisplayLaunch> customerDisplayArgs(const QStringList& arguments);

// The request file ("epoch-ms|cart|code|lang"), taken only when it is at most
// 30 s old by the shared clock. The file is deleted as soon as it is read,
// taken or not; one that can't be read stays. Any error gives none.
std::optional<CustomerDisplayLaunch> readCustomerDisplayRequest();

// A display started from its arguments takes no request file, so the file
// its till wrote for it would make the next plain start a display too: the
// request is removed when it names the same cart. Any other request stays,
// and nothing here fails.
void forgetCustomerDisplayRequestFor(const QString& cartId);

// What the till hands a display it starts, the inverse of the readers above.
// The arguments: "--customer-display" and the cart, "--tenant" and the code
// when there is one, "--locale" and the language when it is not empty.
QStringList customerDisplayArguments(const CustomerDisplayLaunch& launch);
// TILLORA_CUSTOMER_DISPLAY: "cart|code|lang", "" for a missing part.
QString customerDisplayEnvironmentValue(const CustomerDisplayLaunch& launch);
// The request file's one line, written `writtenAtMs` (since 1970, UTC).
QByteArray customerDisplayRequestLine(const CustomerDisplayLaunch& launch, qint64 writtenAtMs);

}  // namespace tillora
