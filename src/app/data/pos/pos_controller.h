#pragma once

#include <map>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QString>
#include <nlohmann/ordered_map.hpp>
#include <qcoro/qcorotask.h>

#include "async/clock.h"
#include "data/pos/pos_api.h"
#include "data/pos/pos_state.h"
#include "data/remote/api_exception.h"
#include "json/json.h"
#include "state/state.h"

namespace tillora {

class OfflineCartEngine;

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

    // Cart operations (the cloud cart protocol) go here.
    // Orders, edits and held carts go here.
    // Payments, cash sessions and order and table commands go here.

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

    // The cloud cart with the unsent lines and quantities laid over it.
    // Until the overlay lands this is the cloud cart as it came.
    Json mergedCart() const;
    // Drops the unsent work: the flush timer, the pending quantities and
    // the line mapping; the cloud cart is then the one to read again. The
    // overlay engine's own clearing joins it with the engine.
    void resetOverlay();
    // Reads the cloud cart of the current token again and publishes it; a
    // failed read is ignored. Until the serial cart chain lands it reads at once.
    QCoro::Task<> refetchCart();

    // Seams filled by the issues that bring the engine and the caches.
    //
    // An engine for the configuration and menu (the cached menu when none is
    // given). Until the engine lands there is none.
    virtual QCoro::Task<std::shared_ptr<OfflineCartEngine>> makeEngine(Json configuration, std::optional<Json> menu);
    // The offline state. Until offline selling lands this is the state of no
    // usable cache: an empty configuration, an empty cart, offline.
    virtual QCoro::Task<PosState> buildOffline(state::Ref ref);
    // Keeps the register's currency, branch, register and session for
    // offline use. Until the register cache lands nothing is kept.
    virtual QCoro::Task<> saveRegisterSettings(Json configuration, Json registerId, Json sessionId,
                                               std::optional<QString> restaurantCode);
    // Reserves offline order numbers for this register when due; never
    // fails. Until the number pool lands nothing is reserved.
    virtual void warmNumberPool(qint64 branchId, Json registerId);
    // The offline engine takes the new language and its cart is shown
    // again. Reached only with an offline engine, which offline selling makes.
    virtual void relabelOfflineCart(const QString& languageCode);

    // The controller's fields; the engine's held lines, the serial cart
    // chain and the running flush join them with the engine and the chain.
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
    // Offline held carts: token → discount, token → customer (null for none).
    std::map<QString, Json> heldDiscounts_;
    std::map<QString, Json> heldCustomers_;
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

private:
    void listenToLanguage(state::Ref& ref);
    void languageChanged(const QString& previous, const QString& next, const state::Ref& ref);
    QCoro::Task<PosState> buildOnline(state::Ref ref, std::optional<qint64> branch);
};

// The register controller's holder; never disposed while the app runs.
inline const state::AsyncNotifierProvider<PosController> posControllerProvider({}, {.name = "posControllerProvider"});

}  // namespace tillora
