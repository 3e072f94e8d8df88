#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <QDateTime>
#include <QString>
#include <nlohmann/ordered_map.hpp>
#include <qcoro/qcorotask.h>

#include "async/clock.h"
#include "async/serial_chain.h"
#include "data/pos/held_carts.h"
#include "data/pos/offline_cart_engine.h"
#include "data/pos/pos_api.h"
#include "data/pos/pos_state.h"
#include "data/pos/submit_result.h"
#include "data/remote/api_exception.h"
#include "json/json.h"
#include "state/state.h"

namespace tillora {

class OrderRepository;

// The register's one sale controller. Its state is the register's snapshot
// (PosState) for the selected branch: configuration, cart, register and open
// cash session, online against the cloud cart named by `cartToken`, offline
// on the till's own engine. Screens read the state through
// posControllerProvider and call the operations on the notifier.
//
// The object is made once, on the first read of the holder, and lives for
// the run of the app: a rebuild runs `build` again on the same object, so
// every field below survives it unless the build resets it.
//
// The operations of the cart, orders, payments, sessions and commands are
// members of this class, each group declared in its own section below and
// defined in a file of its own (pos_controller_<group>.cpp). Every one of them
// reaches the cloud through api(), reads the state through current(), and
// shows a changed cart through publish().
class PosController : public state::AsyncNotifier<PosState>, public std::enable_shared_from_this<PosController> {
public:
    PosController();
    ~PosController() override;

    QCoro::Task<PosState> build(state::Ref ref) override;

    // Read from outside: the shell opens the customer display with the cart
    // token; the register screen reads the last submit's number and row.
    const QString& cartToken() const { return cartToken_; }
    const std::optional<QString>& orderNumber() const { return orderNumber_; }
    const std::optional<QString>& offlineOrderUuid() const { return offlineOrderUuid_; }

    // The last data, also while a rebuild runs; null before the first data
    // and once the holder is gone.
    const PosState* current() const;
    // The register runs offline; false while no state is loaded.
    bool isOffline() const;

    // The message shown for a failed cloud call: the reply's field errors
    // (the first of each, three at most, one per line), else its message.
    static QString humanError(const ApiException& failure);
    // The register's two fixed refusals, in the interface language: Arabic
    // for "ar", English for every other language.
    static QString noRegisterMessage(const QString& languageCode);
    static QString noSessionMessage(const QString& languageCode);
    // The same as the failures the operations raise (kind http, no status).
    ApiException noRegisterError() const;
    ApiException noSessionError() const;
    // The offline number pool's key: restaurant code ("null" without one),
    // branch and register, joined by ":".
    static QString numberPoolKey(const std::optional<QString>& restaurantCode, qint64 branchId,
                                 const Json& registerId);

    // Cart operations. Online, lines added go first into the overlay engine
    // and are shown at once; they reach the cloud cart 250 ms after the last
    // change, and every call that changes the cloud cart waits for the one
    // before (one serial chain). Each step does nothing once the cart token
    // has changed. Offline selling adds each operation's offline branch;
    // until then an operation does nothing while the register is offline.
    //
    // These return at once (the lines and quantities are sent later), except
    // a quantity of a cloud line, which returns when its flush has run.
    QCoro::Task<> addItem(qint64 productId, qint64 qty = 1, std::optional<Json> options = std::nullopt);
    QCoro::Task<> setQty(QString lineId, qint64 qty);
    QCoro::Task<> removeItem(QString lineId);
    // A line still unsent is changed here, flushed, and the edit then sent to
    // the cloud line it went into (when that is known).
    QCoro::Task<> setItemPrice(QString lineId, std::optional<double> price);
    QCoro::Task<> setItemNote(QString lineId, std::optional<QString> note);
    QCoro::Task<> setItemTakeaway(QString lineId, bool isTakeaway);
    // Cart-wide settings send every unsent line and quantity first.
    // The order type and the customer also throw a cloud refusal to the
    // caller (it is the state's error as well): their callers go on only
    // when the cart took it.
    QCoro::Task<> setOrderType(QString type);
    QCoro::Task<> setDeliveryZone(qint64 zoneId);
    QCoro::Task<> addCustomer(qint64 customerId);
    // The customer's "id" when it is a number of 0 or more; else nothing.
    // A refusal is only the state's error.
    QCoro::Task<> addCustomerFrom(Json customer);
    // Puts the customer at the head of the configuration's "customers" and
    // attaches it; a refusal is only the state's error.
    QCoro::Task<> attachExistingCustomer(Json customer);
    // Creates the customer in the cloud, then as attachExistingCustomer; the
    // reply is the result. A failed create fails. Offline it is stored on
    // the till with a negative id and pushed by a sync pass (started at once
    // unless working offline is on).
    QCoro::Task<Json> createCustomer(QString name, QString phone, QString phoneCountryIsoCode, QString address,
                                     std::optional<Json> deliveryZoneId = std::nullopt);
    QCoro::Task<> removeCustomer();
    QCoro::Task<> applyDiscount(qint64 discountId);
    // Sent without a flush first.
    QCoro::Task<> removeDiscount();
    QCoro::Task<> applyVoucher(QString code);
    // Drops the unsent work, then clears the cloud cart.
    QCoro::Task<> clearCart();
    // Reads the cloud cart again (and warms the number pool when the branch,
    // register and session are known).
    QCoro::Task<> refreshCart();
    // Every change sent before a sale: the state to sell, or nothing when the
    // cart token changed meanwhile. Fails when a change did not reach the
    // cloud (also in an earlier flush the cashier has not yet been stopped
    // for) or the cloud cart could not be read again: the error shown, else
    // "The cart changed. Check it before retrying.".
    QCoro::Task<std::optional<PosState>> settleForSale();

    // Orders, edits and held carts (pos_controller_submit.cpp).
    //
    // Called with the reference of a new order before its payment data has
    // come.
    using OnCreated = std::function<void(const QString& reference)>;
    // Sends the settled cart as an order ("send_to_kitchen", "hold_order",
    // "pay_and_fire"), or, while an order is being edited, as an addition
    // round when the edit only added, else as an update of that order.
    // Offline the sale is stored on the till. One idempotency key per cart
    // and edit: tried again after a failure, the same cart never becomes two
    // orders. Nothing when there was nothing to sell or the reply named no
    // order; fails with nothing sent when the cart did not settle, the
    // configuration lacks its branch or menu, or no session is open.
    QCoro::Task<std::optional<SubmitResult>> submit(QString action, QString orderType, QString notes,
                                                    OnCreated onCreated = {}, bool includePaymentMeta = false,
                                                    std::optional<qint64> tableId = std::nullopt);
    // Loads an existing order into the register's cart for editing; the
    // cloud's reply is the result ({} while nothing is loaded).
    QCoro::Task<Json> beginEdit(Json orderId);
    // Leaves edit mode: the register's own cart comes back.
    void cancelEdit();
    // Parks the cart under its token and starts a new one. True when it
    // parked (not for an empty cart, nor online when the cart did not settle).
    QCoro::Task<bool> hold(QString name, QString orderType, std::optional<Json> table = std::nullopt);
    // Brings a held cart back as the register's cart (the current one is not
    // parked), and takes it off the held list.
    QCoro::Task<> resumeHeld(HeldCart held);
    // Drops a held cart (online its cloud cart is cleared, failures ignored).
    QCoro::Task<> discardHeld(HeldCart held);
    // The items of an addition round for an edited order: the lines added or
    // grown over the baseline. Nothing when the edit cannot be sent as one
    // (a line lowered, removed or with actions; no change at all).
    static std::optional<Json> roundItemsFromEditDiff(const std::map<QString, double>& baseline, const Json& cart);

    // Payments, cash sessions and order and table commands
    // (pos_controller_commands.cpp). They run at once, beside any cart call,
    // and only online: a refused or failed request fails the operation.
    // Those that need the register's pair (its register and open session, as
    // the state has them) or its register (the state's, else the
    // configuration's) fail with the no-register or no-session failure before
    // anything is sent. Order ids are the id or reference the caller has.
    //
    // A tender of an order; afterwards the three order lists load again,
    // also when the reply was lost (the payment may have been taken).
    QCoro::Task<> payOrder(ApiId orderReference, std::optional<double> cashGiven, std::optional<double> change,
                           QString mode, Json payments, bool withPrint);
    QCoro::Task<Json> paymentMeta(ApiId orderReference);
    QCoro::Task<Json> showOrder(ApiId orderId);
    QCoro::Task<> refundOrder(ApiId orderId, QString note, qint64 reasonId,
                              std::optional<QString> refundPaymentMethod = std::nullopt);
    QCoro::Task<> cancelOrder(ApiId orderId, QString note, qint64 reasonId,
                              std::optional<QString> refundPaymentMethod = std::nullopt);
    // The cloud's reasons of one type ("refund", "cancellation").
    QCoro::Task<std::vector<Json>> reasons(QString type);
    QCoro::Task<> moveStatus(ApiId orderId);
    QCoro::Task<> markServed(ApiId orderId);

    // Table commands; no list is reloaded here (their screens do).
    QCoro::Task<> splitTable(qint64 tableId);
    QCoro::Task<> makeTableAvailable(qint64 tableId);
    QCoro::Task<> reserveTable(qint64 tableId);
    QCoro::Task<> transferTable(qint64 tableId, qint64 targetTableId);
    QCoro::Task<> assignTableWaiter(qint64 tableId, Json waiterId);
    // Sent with the configuration's branch and the register's pair.
    QCoro::Task<> mergeTable(qint64 tableId, std::vector<qint64> tableIds, QString type);
    QCoro::Task<Json> getMergeMeta(qint64 tableId);

    // What opening a cash session came to: a new session, or the one already
    // open on the register, taken over.
    struct OpenedSession {
        bool adopted = false;
        Json sessionId;
    };
    // Opens a session on the given register, else the state's, else the
    // branch's own (made when it has none). When the cloud refuses because
    // one is open already (409 or 422), that session is taken over. Fails
    // with the no-register failure when the configuration has no branch.
    QCoro::Task<OpenedSession> openSession(QString notes, std::optional<double> openingFloat,
                                           std::optional<Json> registerId = std::nullopt);
    // Asks the cloud which session is open on the register (online only);
    // a failed lookup leaves the state as it was. Never fails.
    QCoro::Task<> refreshSession();
    // The open session as the cloud shows it, else the entry of the
    // register's open sessions with its id; nothing when neither answers.
    // Never fails.
    QCoro::Task<std::optional<Json>> sessionDetail();
    // Cash into ("in") or out of ("out") the drawer. Online it goes to the
    // cloud for the register. Offline it is stored on the till for the
    // cached register's branch and pushed by a sync pass; only a register
    // cache of this restaurant and branch is used, else it fails with the
    // offline session failure and stores nothing.
    QCoro::Task<> recordCashMovement(double amount, QString direction, std::optional<QString> notes, QString reason,
                                     std::optional<QString> reference);
    // The refusal of a sale or cash taken offline without a register and
    // session of this restaurant and branch, in the interface language.
    static QString offlineSessionMessage(const QString& languageCode);
    ApiException offlineSessionError() const;

protected:
    // Shows the current cart: the merged view, marked as updating while
    // quantities are unsent or the cloud cart must be read again, with the
    // given error; without one, the error shown is cleared. Nothing happens
    // while no state is loaded.
    void publish(std::optional<QString> error = std::nullopt);
    // Replaces the state's data.
    void setPosState(PosState next);
    // A new PosApi over the REST client of this moment.
    PosApi api() const;
    // The interface language, deprecated codes mapped to current ones.
    QString languageCode() const;
    // Runs the build again (after a hold, a submit, a cancelled edit).
    void rebuild();
    // Marks the active and upcoming order lists for loading again (after a
    // submit).
    virtual void reloadOrderLists();

    // The cloud cart with the unsent lines and quantities laid over it: lines
    // of unsent quantities changed ("quantity_pending") or left out (0), the
    // unsent lines added ("optimistic"), the totals with the unsent lines'.
    Json mergedCart() const;
    // Drops the unsent work, not sent: the flush timer, the overlay's lines,
    // discount, zone and customer, the pending quantities, the line mapping.
    void resetOverlay();
    // Reads the cloud cart of the current token again on the chain and
    // publishes it; a failed read is ignored.
    QCoro::Task<> refetchCart();

    // The protocol's steps.
    //
    // One cloud cart call: given the API and the cart token, the request.
    using CartCall = std::function<QCoro::Task<Json>(const PosApi& api, const QString& token)>;
    // Whether a cloud refusal of a call, besides becoming the state's error,
    // is thrown to the caller.
    enum class Refusal { shown, thrown };
    // Queues the call on the chain and waits for it. Its reply becomes the
    // cloud cart; a refusal is shown as the state's error (the cart stays).
    QCoro::Task<> runCall(CartCall call, Refusal refusal = Refusal::shown);
    // Sends every unsent line and quantity, then the call (cart-wide settings).
    QCoro::Task<> flushThenRun(CartCall call, Refusal refusal = Refusal::shown);
    // Arms the 250 ms flush timer again.
    void scheduleFlush();
    // The flush running, else a new one on the chain.
    std::shared_ptr<ChainStep> flush();
    // Sends every unsent line and quantity; with forSale, first waits for
    // every queued call, and fails when a change did not reach the cloud.
    QCoro::Task<> flushFully(bool forSale = false);

    // Virtual so tests can see what the build hands them.
    //
    // An engine for the configuration and menu (the cached menu when none is
    // given), the register settings cache filling what the configuration
    // lacks, priced also from the local products.
    virtual QCoro::Task<std::shared_ptr<OfflineCartEngine>> makeEngine(Json configuration, std::optional<Json> menu);
    // The offline state, from the register caches when they are this
    // restaurant's and branch's and of one menu; else an empty configuration
    // (the simple offline panel). Makes a new offline engine.
    virtual QCoro::Task<PosState> buildOffline(state::Ref ref);
    // Keeps the register's currency, branch, register and session for
    // offline use (the register settings file).
    virtual QCoro::Task<> saveRegisterSettings(Json configuration, Json registerId, Json sessionId,
                                               std::optional<QString> restaurantCode);
    // Reserves offline order numbers for this register when due (a new
    // restaurant, branch or register, or 15 whole minutes since the last
    // try); not waited for, never fails.
    virtual void warmNumberPool(qint64 branchId, Json registerId);
    // The offline engine takes the new language and its cart is shown again.
    virtual void relabelOfflineCart(const QString& languageCode);

    // Offline selling (offline_selling.cpp).
    //
    // Runs a change on the offline engine and shows its cart, the error
    // cleared; nothing without a state or an engine.
    using OfflineChange = std::function<void(OfflineCartEngine& engine)>;
    void applyOffline(const OfflineChange& change);
    // The delivery zone that follows from the order type and the customer:
    // the customer's zone, else the branch's only zone, else none.
    void applyDeliveryDefault(OfflineCartEngine& engine) const;
    // Stores the engine's cart as a sale on the till (pending for the cloud)
    // with its checkout snapshot and, when one is left, a reserved order
    // number; the reference, or nothing for an empty cart.
    QCoro::Task<std::optional<QString>> submitOffline(QString action, QString orderType, QString notes,
                                                      std::optional<qint64> tableId);
    // The offline branch of createCustomer: stored on the till, attached with
    // a negative id, pushed by the next sync pass.
    QCoro::Task<Json> createCustomerOffline(QString name, QString phone, QString phoneCountryIsoCode,
                                            QString address);
    // The first entry of the configuration's list under key whose "id" is id.
    Json configEntry(const char* key, qint64 id) const;

    // A build replaced while it waited stops before any further side effect.
    static void stillCurrent(const state::Ref& ref);

    // The controller's fields.
    QString cartToken_;
    std::shared_ptr<OfflineCartEngine> offlineEngine_;
    std::shared_ptr<OfflineCartEngine> overlayEngine_;
    // The last cart the cloud returned for cartToken_.
    std::optional<Json> serverCart_;
    // The 250 ms timer of the unsent lines.
    Timer flushTimer_;
    // Cloud line id → wanted quantity not yet sent, oldest first.
    nlohmann::ordered_map<QString, qint64> pendingQuantities_;
    // The cloud cart must be read again before the next call.
    bool cartStale_ = false;
    // Failed drain requests since the controller was made.
    int failureCount_ = 0;
    // Offline held carts: token → lines, discount, customer (null for none).
    std::map<QString, std::vector<OfflineLine>> heldLines_;
    std::map<QString, Json> heldDiscounts_;
    std::map<QString, Json> heldCustomers_;
    // An offline sale is being written: a second submit meanwhile stores
    // nothing (a double press is one sale).
    bool offlineSaleStoring_ = false;
    // The local order row of the last offline submit.
    std::optional<QString> offlineOrderUuid_;
    // The order type last set; new engines are made with it.
    QString orderType_ = QStringLiteral("takeaway");
    // The last offline number pool warm-up: its key and when it ran.
    std::optional<QString> numberPoolKey_;
    std::optional<QDateTime> numberPoolWarmedAt_;
    // The order number of the last submit.
    std::optional<QString> orderNumber_;
    // Local overlay line id → the cloud line it went into.
    std::map<QString, QString> lineServerIds_;
    // The idempotency key of the submit in progress.
    std::optional<QString> submitUuid_;
    // Every call that changes the cloud cart, one at a time.
    SerialChain cartChain_;
    // The drain on the chain, while one is queued or running.
    std::shared_ptr<ChainStep> activeFlush_;
    // A drain request failed and no settle has failed for it since: the
    // next settle stops the sale once, so the cashier sees what the cloud kept.
    bool unseenDrainFailure_ = false;

private:
    // The register's pair, else the no-register or no-session failure.
    RegisterSession registerAndSession() const;
    // The state's register, else the configuration's, else the no-register failure.
    Json registerOnly() const;
    // The open session of a register (an integer or the text of one) in the
    // cloud; nothing looked up for any other id. `answered` is false when
    // the lookup failed.
    struct SessionLookup {
        Json id;
        bool answered = false;
    };
    QCoro::Task<SessionLookup> currentSessionFor(Json registerId, std::optional<qint64> branchId) const;
    // The state learns the register's session; the register settings are
    // kept for offline use and the number pool warmed.
    QCoro::Task<> publishSession(Json registerId, Json sessionId);
    QCoro::Task<> recordCashMovementOffline(double amount, QString direction, std::optional<QString> notes,
                                            QString reason, std::optional<QString> reference);
    QCoro::Task<> runCallStep(QString token, CartCall call, Refusal refusal);
    // addCustomer for the callers that leave a refusal to the state's error.
    QCoro::Task<> attachShowingRefusal(qint64 customerId);
    QCoro::Task<> drainStep(QString token);
    QCoro::Task<> drain(QString token);
    QCoro::Task<> addPendingGroup(QString token, std::shared_ptr<OfflineCartEngine> engine);
    QCoro::Task<> readServerCart(QString token);
    QCoro::Task<> refetchStep(QString token);
    // A line edit: on the overlay line while it is unsent (then sent to its
    // cloud line once that is known), else on the cloud line.
    using LocalEdit = std::function<void(OfflineCartEngine& overlay)>;
    using CloudEdit = std::function<QCoro::Task<Json>(const PosApi& api, const QString& token, const QString& cloudId)>;
    QCoro::Task<> editLine(QString lineId, LocalEdit local, CloudEdit cloud);
    // Some overlay line has this id.
    bool isPending(const QString& lineId) const;
    // The cloud line a line id stands for: the one its unsent line went into,
    // else the id itself.
    QString serverId(const QString& lineId) const;
    // The configuration's "customers" with `entry` first (and no other entry
    // of its id).
    void putCustomerFirst(Json entry);
    static QCoro::Task<> reserveNumbers(std::shared_ptr<OrderRepository> orders, PosApi api, qint64 branchId,
                                        Json registerId);
    void listenToLanguage(state::Ref& ref);
    void languageChanged(const QString& previous, const QString& next, const state::Ref& ref);
    QCoro::Task<PosState> buildOnline(state::Ref ref, std::optional<qint64> branch);
};

// The register controller's holder; never disposed while the app runs.
inline const state::AsyncNotifierProvider<PosController> posControllerProvider({}, {.name = "posControllerProvider"});

}  // namespace tillora
