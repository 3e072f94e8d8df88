#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/remote/api_client.h"
#include "json/json.h"

namespace tillora {

// A register and the cash session open on it, each as the cloud gave it
// (number or text); null when absent.
struct RegisterSession {
    Json registerId;
    Json sessionId;
};

// The register's REST calls over the shared client: the one place where
// their method, path, query and body keys are fixed. Reads hand back the
// reply object (anything else reads as {}), a list taken from a named key (a
// missing key is the empty list), or the items of one page. Data in a path
// (cart token, line id, order reference, type id) always goes in as one
// encoded segment. Failures are the client's ApiExceptions, untouched.
class PosApi {
public:
    explicit PosApi(std::shared_ptr<ApiClient> client);

    // The cart named by the register's token. Each change answers the whole
    // cart after it.
    QCoro::Task<Json> getCart(QString token) const;
    // "options" (option id → value id) is sent only when not empty.
    QCoro::Task<Json> addItem(QString token, qint64 productId, qint64 qty, std::optional<Json> options = {}) const;
    QCoro::Task<Json> setItemQty(QString token, QString itemId, qint64 qty) const;
    QCoro::Task<Json> removeItem(QString token, QString itemId) const;
    QCoro::Task<Json> setOrderType(QString token, QString type) const;
    QCoro::Task<Json> addCustomer(QString token, ApiId customerId) const;
    QCoro::Task<Json> removeCustomer(QString token) const;
    QCoro::Task<Json> setDeliveryZone(QString token, ApiId zoneId) const;
    QCoro::Task<Json> applyDiscount(QString token, ApiId discountId) const;
    QCoro::Task<Json> removeDiscount(QString token) const;
    QCoro::Task<Json> applyVoucher(QString token, QString code) const;
    // No price sends null: the override is cleared.
    QCoro::Task<Json> setItemPrice(QString token, QString itemId, std::optional<double> price) const;
    // An absent or empty note goes as null.
    QCoro::Task<Json> setItemNote(QString token, QString itemId, std::optional<QString> note) const;
    QCoro::Task<Json> setItemTakeaway(QString token, QString itemId, bool isTakeaway) const;
    QCoro::Task<Json> clearCart(QString token) const;

    // Configuration, menu and tables. The viewer token is the register's
    // cart token (or one made up for a read that sells nothing).
    QCoro::Task<Json> configuration(QString viewerToken, std::optional<qint64> branchId = std::nullopt) const;
    QCoro::Task<Json> menuItems(QString viewerToken, qint64 menuId) const;
    QCoro::Task<Json> tablesViewer(std::optional<qint64> branchId = std::nullopt) const;
    QCoro::Task<Json> tableDetail(ApiId tableId) const;
    QCoro::Task<> splitTable(ApiId tableId) const;
    QCoro::Task<> makeTableAvailable(ApiId tableId) const;
    QCoro::Task<> reserveTable(ApiId tableId) const;
    QCoro::Task<> transferTable(ApiId tableId, Json targetTableId) const;
    QCoro::Task<> assignTableWaiter(ApiId tableId, Json waiterId) const;
    // The body ("table_ids", "type", "branch_id", "register_id",
    // "session_id") is the caller's.
    QCoro::Task<> mergeTable(ApiId tableId, Json body) const;
    QCoro::Task<Json> getMergeMeta(ApiId tableId) const;

    // Orders. Submit bodies are built by the caller.
    QCoro::Task<Json> submitOrder(QString token, Json body) const;
    QCoro::Task<Json> updateOrder(QString token, ApiId orderId, Json body) const;
    QCoro::Task<Json> addOrderRound(ApiId orderId, Json body) const;
    QCoro::Task<Json> editOrder(QString token, ApiId orderId) const;
    QCoro::Task<Json> showOrder(ApiId orderId) const;
    // "note" only when not empty, "refund_payment_method" only when given.
    QCoro::Task<Json> refundOrder(ApiId orderId, Json reasonId, Json registerId, QString note,
                                  std::optional<QString> refundPaymentMethod = std::nullopt) const;
    QCoro::Task<Json> cancelOrder(ApiId orderId, Json reasonId, Json registerId, QString note,
                                  std::optional<QString> refundPaymentMethod = std::nullopt) const;
    QCoro::Task<Json> moveToNextStatus(ApiId orderId) const;
    QCoro::Task<Json> markServed(ApiId orderId) const;
    // "customer_given_amount" and "change_return" only when given.
    QCoro::Task<Json> storePayment(ApiId orderId, Json payments, QString paymentMode, Json registerId,
                                   Json sessionId, bool withPrint, std::optional<double> customerGivenAmount = {},
                                   std::optional<double> changeReturn = {}) const;
    QCoro::Task<Json> paymentMeta(ApiId orderId) const;
    // Lists from "orders", else "data".
    QCoro::Task<std::vector<Json>> activeOrders(std::optional<qint64> branchId = std::nullopt) const;
    QCoro::Task<std::vector<Json>> upcomingOrders(std::optional<qint64> branchId = std::nullopt) const;
    QCoro::Task<std::vector<Json>> completedOrders(std::optional<qint64> branchId = std::nullopt) const;
    // The ranges the cloud set aside for this till, from "ranges".
    QCoro::Task<std::vector<Json>> reserveOrderNumbers(qint64 branchId, Json registerId, QString deviceId) const;

    // Customers, reasons, cash and branches. "address" is trimmed and sent
    // only when not empty, "delivery_zone_id" only when given.
    QCoro::Task<Json> createCustomer(QString name, QString phone, QString phoneCountryIsoCode, QString address,
                                     std::optional<Json> deliveryZoneId = std::nullopt) const;
    QCoro::Task<std::vector<Json>> searchCustomers(QString term) const;
    // The reasons of one type ("refund", "cancel", …); a "type" that is an
    // object is compared by its "id".
    QCoro::Task<std::vector<Json>> reasons(QString type) const;
    // "reference" and "notes" only when not empty.
    QCoro::Task<Json> cashMovement(QString direction, QString reason, double amount, Json registerId,
                                   QString reference = {}, QString notes = {}) const;
    QCoro::Task<Json> branchDetail(ApiId branchId) const;

    // Registers and cash sessions.
    QCoro::Task<std::vector<Json>> registers() const;
    QCoro::Task<Json> createRegister(Json body) const;
    // "opening_float" only when given; "notes" trimmed, only when not empty.
    QCoro::Task<Json> openSession(qint64 branchId, Json registerId, std::optional<double> openingFloat = {},
                                  QString notes = {}) const;
    // The "id" of the reply's "session" object; null when there is none.
    QCoro::Task<Json> currentSession(qint64 registerId, std::optional<qint64> branchId = std::nullopt) const;
    QCoro::Task<std::vector<Json>> openSessionsFor(Json registerId) const;
    QCoro::Task<Json> sessionShow(ApiId sessionId) const;
    QCoro::Task<Json> closingPreview(ApiId sessionId) const;
    // "carry_forward_amount" only when given; "discrepancy_reason" trimmed,
    // only when not empty.
    QCoro::Task<Json> closeSession(ApiId sessionId, double declaredCash, std::optional<double> carryForward = {},
                                   std::optional<QString> discrepancyReason = {}) const;
    QCoro::Task<Json> sessionFormMeta(std::optional<qint64> branchId = std::nullopt) const;

    // The open-session form's "pending_carry_forward" list.
    static std::vector<Json> pendingCarryForward(const Json& formMeta);

    // Which register this configuration names and which session is open on
    // it. A "register_id" that is not an integer (nor the text of one) gives
    // both absent, with no request.
    QCoro::Task<RegisterSession> resolveSession(Json configuration, std::optional<qint64> branchId) const;
    // Opens a cash session on the given register, else on the branch's own
    // register (or one that belongs to no branch), else on a register made
    // for the branch. A reply without a register or session id fails with
    // ReplyShapeError.
    QCoro::Task<RegisterSession> openSessionExplicit(qint64 branchId, QString notes,
                                                     std::optional<double> openingFloat = {},
                                                     std::optional<Json> registerId = {}) const;

private:
    std::shared_ptr<ApiClient> client_;
};

// The object a read hands back: the reply when it is an object, else {}.
Json objectOrEmpty(Json reply);

// configuration "menu_id" as a whole number; nothing when absent or null.
// Throws ReplyShapeError when it is there but not a number.
std::optional<qint64> menuIdOf(const Json& configuration);

// A cloud id (number or text) as a path segment: 12 and 12.0 give "12".
ApiId apiIdOf(const Json& id);

}  // namespace tillora
