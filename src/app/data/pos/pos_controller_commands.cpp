// The register's operations after an order exists: tenders, refunds,
// cancellations, kitchen moves, tables, the cash session and cash movements.
#include <exception>

#include "async/detached_task.h"
#include "data/expected_failure.h"
#include "data/l10n/language_code.h"
#include "data/pos/offline_register.h"
#include "data/pos/pos_controller.h"
#include "data/pos/pos_order_lists.h"
#include "data/repositories/cash_movement_repository.h"
#include "data/repositories/cloud_values.h"
#include "data/repositories/repository_providers.h"
#include "data/sync/sync_controller.h"
#include "data/tenant_store.h"

namespace tillora {

namespace {

// Blank text is no text: the cloud and the local rows get nothing.
std::optional<QString> nonEmpty(const std::optional<QString>& text)
{
    return text && !text->isEmpty() ? text : std::nullopt;
}

// A key for which presentValue finds nothing gives a null Json, so callers test is_null() and
// never hold a pointer into the object.
Json valueOf(const Json& object, const char* key)
{
    const Json* value = presentValue(object, key);
    return value ? *value : Json();
}

// Ids are compared by the text apiIdOf gives them. Comparing the Json values directly would tell a
// number and a string apart even when they spell the same id.
bool sameId(const Json& a, const Json& b)
{
    return apiIdOf(a).text == apiIdOf(b).text;
}

}  // namespace

// Arabic is used for the code "ar" and English for every other language.
QString PosController::offlineSessionMessage(const QString& languageCode)
{
    return currentLanguageCode(languageCode) == u"ar"
               ? QString::fromUtf8("اتصل بالخادم وافتح وردية قبل تسجيل دفعة نقدية دون اتصال.")
               : QStringLiteral("Connect and open a shift before taking cash offline.");
}

// The kind is http and not network, because network is the kind payOrder reads as a reply that got
// lost.
ApiException PosController::offlineSessionError() const
{
    return ApiException(ApiErrorKind::http, offlineSessionMessage(languageCode()));
}

// Both ids are non-null on return, and a missing register is reported before a missing session.
// Only the published state is asked: an id that stands in the configuration alone does not count
// here, unlike in registerOnly.
RegisterSession PosController::registerAndSession() const
{
    const PosState* state = current();
    if (!state || state->registerId.is_null())
        throw noRegisterError();
    if (state->sessionId.is_null())
        throw noSessionError();
    return RegisterSession{state->registerId, state->sessionId};
}

// The state's register wins, and the configuration's "register_id" is used only when the state has
// none. No session is asked for, so refunds, cancellations and online cash movements can go out
// without one.
Json PosController::registerOnly() const
{
    const PosState* state = current();
    if (!state)
        throw noRegisterError();
    if (!state->registerId.is_null())
        return state->registerId;
    const Json* configured = presentValue(*state->config, "register_id");
    if (!configured)
        throw noRegisterError();
    return *configured;
}

// The completed orders are not among these two lists, so a caller that may have finished an order
// invalidates them itself, as payOrder does.
void PosController::reloadOrderLists()
{
    ref().invalidate(posActiveOrdersProvider);
    ref().invalidate(posUpcomingOrdersProvider);
}

// Register and session must both be known before anything is sent. A failure of any kind but
// network leaves at once with the lists untouched. A network failure is held back until the lists
// are invalidated, and then thrown to the caller.
QCoro::Task<> PosController::payOrder(ApiId orderReference, std::optional<double> cashGiven,
                                      std::optional<double> change, QString mode, Json payments, bool withPrint)
{
    // The coroutine frame keeps the controller alive across the await. Without this, the member
    // access after the reply could reach a destroyed object.
    auto self = shared_from_this();
    const RegisterSession pair = registerAndSession();
    const PosApi cloud = api();
    auto paying = cloud.storePayment(orderReference, std::move(payments), mode, pair.registerId, pair.sessionId,
                                     withPrint, cashGiven, change);
    std::optional<ApiException> lostReply;
    try {
        co_await std::move(paying);
    } catch (const ApiException& failure) {
        if (failure.kind() != ApiErrorKind::network)
            throw;
        lostReply = failure;
    }
    // A lost reply may still be a payment taken: the lists show what the
    // cloud holds before anyone pays again.
    if (self->mounted()) {
        self->reloadOrderLists();
        self->ref().invalidate(posCompletedOrdersProvider);
    }
    // The caller still gets the failure, so a lost reply is never reported as a payment that went
    // through.
    if (lostReply)
        throw *lostReply;
}

// The PosApi is a local of the coroutine frame and so outlives the request. Nothing of the
// controller is touched after the await, which is why no shared_from_this is taken here or in the
// similar short forwards below. A forward that starts to use members after its await needs one.
QCoro::Task<Json> PosController::paymentMeta(ApiId orderReference)
{
    const PosApi cloud = api();
    auto call = cloud.paymentMeta(std::move(orderReference));
    co_return co_await std::move(call);
}

QCoro::Task<Json> PosController::showOrder(ApiId orderId)
{
    const PosApi cloud = api();
    auto call = cloud.showOrder(std::move(orderId));
    co_return co_await std::move(call);
}

// With neither a state register nor a configured one, registerOnly throws before any request is
// made. A missing session does not stop a refund.
QCoro::Task<> PosController::refundOrder(ApiId orderId, QString note, qint64 reasonId,
                                         std::optional<QString> refundPaymentMethod)
{
    const Json registerId = registerOnly();
    const PosApi cloud = api();
    auto refunding = cloud.refundOrder(std::move(orderId), reasonId, registerId, note, refundPaymentMethod);
    co_await std::move(refunding);
}

// The same rule for the register holds as in refundOrder. The order lists are not invalidated
// here.
QCoro::Task<> PosController::cancelOrder(ApiId orderId, QString note, qint64 reasonId,
                                         std::optional<QString> refundPaymentMethod)
{
    const Json registerId = registerOnly();
    const PosApi cloud = api();
    auto cancelling = cloud.cancelOrder(std::move(orderId), reasonId, registerId, note, refundPaymentMethod);
    co_await std::move(cancelling);
}

QCoro::Task<std::vector<Json>> PosController::reasons(QString type)
{
    const PosApi cloud = api();
    auto call = cloud.reasons(std::move(type));
    co_return co_await std::move(call);
}

// Only the order's id is sent, so which status comes next is decided by the cloud and not by the
// register.
QCoro::Task<> PosController::moveStatus(ApiId orderId)
{
    const PosApi cloud = api();
    auto moving = cloud.moveToNextStatus(std::move(orderId));
    co_await std::move(moving);
}

QCoro::Task<> PosController::markServed(ApiId orderId)
{
    const PosApi cloud = api();
    auto serving = cloud.markServed(std::move(orderId));
    co_await std::move(serving);
}

QCoro::Task<> PosController::splitTable(qint64 tableId)
{
    const PosApi cloud = api();
    auto call = cloud.splitTable(tableId);
    co_await std::move(call);
}

QCoro::Task<> PosController::makeTableAvailable(qint64 tableId)
{
    const PosApi cloud = api();
    auto call = cloud.makeTableAvailable(tableId);
    co_await std::move(call);
}

QCoro::Task<> PosController::reserveTable(qint64 tableId)
{
    const PosApi cloud = api();
    auto call = cloud.reserveTable(tableId);
    co_await std::move(call);
}

QCoro::Task<> PosController::transferTable(qint64 tableId, qint64 targetTableId)
{
    const PosApi cloud = api();
    auto call = cloud.transferTable(tableId, targetTableId);
    co_await std::move(call);
}

QCoro::Task<> PosController::assignTableWaiter(qint64 tableId, Json waiterId)
{
    const PosApi cloud = api();
    auto call = cloud.assignTableWaiter(tableId, std::move(waiterId));
    co_await std::move(call);
}

// A merge needs an open session as well as a register, because both ids go into the body.
QCoro::Task<> PosController::mergeTable(qint64 tableId, std::vector<qint64> tableIds, QString type)
{
    const RegisterSession pair = registerAndSession();
    // current() can be dereferenced here because registerAndSession has thrown already if there
    // was no state. A configuration without a branch puts null in the body.
    const Json branch = valueOf(*current()->config, "branch_id");
    Json body{{"table_ids", Json(tableIds)},
              {"type", toUtf8(type)},
              {"branch_id", branch},
              {"register_id", pair.registerId},
              {"session_id", pair.sessionId}};
    const PosApi cloud = api();
    auto merging = cloud.mergeTable(tableId, std::move(body));
    co_await std::move(merging);
}

QCoro::Task<Json> PosController::getMergeMeta(qint64 tableId)
{
    const PosApi cloud = api();
    auto call = cloud.getMergeMeta(tableId);
    co_return co_await std::move(call);
}

// Keeps two outcomes apart that both carry a null id. With answered false nothing was learned,
// while answered true with a null id means the cloud replied and named no session.
QCoro::Task<PosController::SessionLookup> PosController::currentSessionFor(Json registerId,
                                                                            std::optional<qint64> branchId) const
{
    const std::optional<qint64> id = registerId.is_number() ? cloudNumberTruncated(&registerId)
                                                            : cloudWholeNumber(&registerId);
    // A register id that cannot be read as a number counts as unanswered, and no request is made.
    if (!id)
        co_return SessionLookup{};
    try {
        const PosApi cloud = api();
        auto lookup = cloud.currentSession(*id, branchId);
        Json session = co_await std::move(lookup);
        co_return SessionLookup{std::move(session), true};
    } catch (...) {
        // Not answered: the caller keeps what it knew.
        recordUnexpected(std::current_exception(), QStringLiteral("pos-session"));
    }
    co_return SessionLookup{};
}

// The state is replaced first, then the settings are saved, then the number pool is warmed, so the
// register shows the session without waiting for the save. A null sessionId is valid and publishes
// that no session is open.
QCoro::Task<> PosController::publishSession(Json registerId, Json sessionId)
{
    auto self = shared_from_this();
    const PosState* state = current();
    if (!state)
        co_return;
    // One step from the state read to the state replaced: a cart change
    // published afterwards carries the session along.
    PosState next = state->withSession(registerId, sessionId);
    // Copied because next is moved away on the following line, while the save and the branch
    // lookup after it still need the configuration.
    const Json configuration = *next.config;
    setPosState(std::move(next));
    auto keeping = saveRegisterSettings(configuration, registerId, sessionId, ref().read(tenantSlugProvider));
    co_await std::move(keeping);
    // The pool is warmed only with a branch, a register and an open session. Publishing a null
    // session therefore ends with the save.
    const std::optional<qint64> branch = cloudWholeNumber(presentValue(configuration, "branch_id"));
    if (branch && !registerId.is_null() && !sessionId.is_null() && self->mounted())
        self->warmNumberPool(*branch, registerId);
}

// Opens a session, or takes over the one already open. For example, a 409 leads to a lookup. If
// that finds session 12, it is published and returned with the flag true, while a freshly opened
// session is returned with false.
QCoro::Task<PosController::OpenedSession> PosController::openSession(QString notes, std::optional<double> openingFloat,
                                                                     std::optional<Json> registerId)
{
    auto self = shared_from_this();
    const PosState* state = current();
    const std::optional<qint64> branch =
        state ? cloudWholeNumber(presentValue(*state->config, "branch_id")) : std::nullopt;
    if (!branch)
        throw noRegisterError();
    // A branch was found, so state is not null from here on. The register passed in wins over the
    // state's, and with neither the request goes out without one.
    std::optional<Json> onRegister = registerId;
    if (!onRegister && !state->registerId.is_null())
        onRegister = state->registerId;

    std::optional<ApiException> conflict;
    // C++ allows no co_await inside a catch handler, so the handler only stores the conflict and
    // the lookup runs after the block.
    try {
        const PosApi cloud = api();
        auto opening = cloud.openSessionExplicit(*branch, notes, openingFloat, onRegister);
        RegisterSession opened = co_await std::move(opening);
        auto publishing = self->publishSession(opened.registerId, opened.sessionId);
        co_await std::move(publishing);
        co_return OpenedSession{false, opened.sessionId};
    } catch (const ApiException& failure) {
        if (failure.statusCode() != 409 && failure.statusCode() != 422)
            throw;
        conflict = failure;
    }

    // The register has a session open already: that one is taken over.
    std::optional<Json> held = registerId;
    // The state is read again because it may have been replaced during the awaits above, which
    // makes the earlier pointer unfit for use.
    if (const PosState* now = self->current(); !held && now && !now->registerId.is_null())
        held = now->registerId;
    if (held) {
        auto lookup = self->currentSessionFor(*held, branch);
        const SessionLookup found = co_await std::move(lookup);
        // A failed lookup and a register without a session both have a null id. Either way the
        // original conflict is thrown below, so the caller sees why the opening was refused.
        if (!found.id.is_null()) {
            auto publishing = self->publishSession(*held, found.id);
            co_await std::move(publishing);
            co_return OpenedSession{true, found.id};
        }
    }
    throw *conflict;
}

QCoro::Task<> PosController::refreshSession()
{
    auto self = shared_from_this();
    const PosState* state = current();
    if (!state || state->offline)
        co_return;
    // Register and branch are copied out before the await, since the state may be replaced while
    // the lookup runs.
    Json registerId = state->registerId;
    if (registerId.is_null())
        registerId = valueOf(*state->config, "register_id");
    if (registerId.is_null())
        co_return;
    const std::optional<qint64> branch = cloudWholeNumber(presentValue(*state->config, "branch_id"));
    auto lookup = currentSessionFor(registerId, branch);
    const SessionLookup found = co_await std::move(lookup);
    // Only an answer may change the session. If session 12 is shown and the lookup fails, 12
    // stays, but an answer with no session clears it.
    if (!found.answered)
        co_return;
    // No session in the answer: the register has none open.
    auto publishing = self->publishSession(registerId, found.id);
    co_await std::move(publishing);
}

// Asks for the session itself first and then searches the register's open sessions for the same
// id. Failures of either request are recorded and not thrown, so the caller gets nullopt when
// neither gives a result.
QCoro::Task<std::optional<Json>> PosController::sessionDetail()
{
    auto self = shared_from_this();
    const PosState* state = current();
    if (!state || state->sessionId.is_null())
        co_return std::nullopt;
    // Both ids are copies, because the second request needs them after an await that may have seen
    // the state replaced.
    const Json sessionId = state->sessionId;
    const Json registerId = state->registerId;
    try {
        const PosApi cloud = api();
        auto reading = cloud.sessionShow(apiIdOf(sessionId));
        co_return co_await std::move(reading);
    } catch (...) {
        // The register's list of open sessions may still hold it.
        recordUnexpected(std::current_exception(), QStringLiteral("pos-session"));
    }
    if (registerId.is_null())
        co_return std::nullopt;
    try {
        const PosApi cloud = self->api();
        auto listing = cloud.openSessionsFor(registerId);
        const std::vector<Json> open = co_await std::move(listing);
        // Entries that are not objects are skipped, and the first one with a matching id is
        // returned.
        for (const Json& session : open) {
            if (session.is_object() && sameId(valueOf(session, "id"), sessionId))
                co_return session;
        }
    } catch (...) {
        recordUnexpected(std::current_exception(), QStringLiteral("pos-session"));
    }
    co_return std::nullopt;
}

// Offline, the movement becomes a local row, and online it goes straight to the cloud. The online
// path needs only a register, while the offline path needs cached settings that match this tenant
// and configuration.
QCoro::Task<> PosController::recordCashMovement(double amount, QString direction, std::optional<QString> notes,
                                                QString reason, std::optional<QString> reference)
{
    if (isOffline()) {
        auto storing = recordCashMovementOffline(amount, direction, notes, reason, reference);
        co_await std::move(storing);
        co_return;
    }
    const Json registerId = registerOnly();
    const PosApi cloud = api();
    // Absent and blank texts both go out as an empty string here, while the offline path passes
    // them on as nullopt.
    auto sending = cloud.cashMovement(direction, reason, amount, registerId, nonEmpty(reference).value_or(QString()),
                                      nonEmpty(notes).value_or(QString()));
    co_await std::move(sending);
}

QCoro::Task<> PosController::recordCashMovementOffline(double amount, QString direction, std::optional<QString> notes,
                                                       QString reason, std::optional<QString> reference)
{
    auto self = shared_from_this();
    const OfflineRegisterSettings settings = RegisterCacheStore().load();
    // A cache of another restaurant or branch would put the cash in other books.
    if (!settings.countsFor(ref().read(tenantSlugProvider), *current()->config))
        throw offlineSessionError();
    // Currency and branch come from the cached settings checked above, not from the live
    // configuration.
    const auto movements = ref().read(cashMovementRepositoryProvider);
    auto storing = movements->create(direction, reason, amount, settings.storageCurrency(), nonEmpty(reference),
                                     nonEmpty(notes), settings.branchId);
    co_await std::move(storing);
    // The sync is started but not awaited. The movement counts as recorded once its row is stored,
    // and a failing sync does not reach the caller.
    if (self->mounted())
        runDetached(self->ref().notifier(syncControllerProvider)->syncNow(), QStringLiteral("pos-cash-movement"));
}

}  // namespace tillora
