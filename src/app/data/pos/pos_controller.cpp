/*
 * Builds the register's state for the selected branch and holds the controller's shared helpers. A
 * build goes offline when working offline is on or the link is lost; otherwise it loads the
 * configuration, looks up the open session, stores the caches, makes a pricing engine and then
 * replaces the cart fields in one go. After its waits the online build checks that it is still the
 * current one. Language changes relabel, refetch or rebuild, depending on what the cart holds.
 * Offline order numbers are reserved beside all this, without being waited for.
 */
#include "data/pos/pos_controller.h"

#include <cstdlib>

#include <QStringList>
#include <QUuid>

#include "async/detached_task.h"
#include "data/branch_store.h"
#include "data/l10n/language_code.h"
#include "data/locale_store.h"
#include "data/pos/offline_cart_engine.h"
#include "data/pos/offline_engine_inputs.h"
#include "data/pos/offline_register.h"
#include "data/pos/pos_cache_store.h"
#include "data/expected_failure.h"
#include "data/repositories/repository_providers.h"
#include "data/remote/page.h"
#include "data/repositories/cloud_values.h"
#include "data/sync/api_client_provider.h"
#include "data/sync/manual_offline.h"
#include "data/tenant_store.h"

namespace tillora {

namespace {

// A missing key gives JSON null, so callers test is_null() and need no separate case for absence.
Json valueOrNull(const Json& object, const char* key)
{
    const Json* value = presentValue(object, key);
    return value ? *value : Json();
}

}  // namespace

// Its result would be dropped, and its caches and cart would be stale.
void PosController::stillCurrent(const state::Ref& ref)
{
    // Throwing ends the waiting coroutine here, so none of the steps after the wait run for a
    // build that has been replaced.
    if (!ref.mounted())
        throw state::DisposedRefError("posControllerProvider was rebuilt while its build waited");
}

// The token is made once per object, and rebuilds run on the same object, so they keep asking for
// the same cloud cart.
PosController::PosController() : cartToken_(QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

PosController::~PosController() = default;

// The pointer refers into the held state: use it before the next setPosState or wait, and copy
// what must last longer.
const PosState* PosController::current() const
{
    if (!mounted())
        return nullptr;
    try {
        return state().valueOrNull();
    } catch (const state::NoValueError&) {
        // Read inside the first build, before anything is loaded.
        return nullptr;
    }
}

bool PosController::isOffline() const
{
    const PosState* state = current();
    return state && state->offline;
}

// With errors {"phone": ["required", "too short"], "name": "taken"} the text has two lines,
// "required" and "taken": a list gives its first entry, a plain value itself.
QString PosController::humanError(const ApiException& failure)
{
    const auto& body = failure.body();
    const Json* errors = body ? presentValue(*body, "errors") : nullptr;
    if (errors && errors->is_object()) {
        QStringList lines;
        for (const auto& [field, messages] : errors->items()) {
            // The limit counts lines, not fields, so a field with an empty list or null doesn't
            // use up one of the three.
            if (lines.size() == 3)
                break;
            if (messages.is_array()) {
                if (!messages.empty())
                    lines << plainText(messages.front());
            } else if (!messages.is_null()) {
                lines << plainText(messages);
            }
        }
        // An "errors" object with nothing in it says less than the message.
        if (!lines.isEmpty())
            return lines.join(u'\n');
    }
    return failure.message();
}

QString PosController::noRegisterMessage(const QString& languageCode)
{
    return currentLanguageCode(languageCode) == u"ar"
               ? QString::fromUtf8("لا يوجد صندوق مُعرّف لهذا الفرع")
               : QStringLiteral("No register configured for this branch");
}

QString PosController::noSessionMessage(const QString& languageCode)
{
    return currentLanguageCode(languageCode) == u"ar"
               ? QString::fromUtf8("لا توجد جلسة مفتوحة — لا يمكن البيع حتى يتم فتح جلسة")
               : QString::fromUtf8("No open session — you cannot sell until a session is opened");
}

// The kind is http, not network, so this refusal can't be mistaken for the lost link that sends a
// build offline.
ApiException PosController::noRegisterError() const
{
    return ApiException(ApiErrorKind::http, noRegisterMessage(languageCode()));
}

ApiException PosController::noSessionError() const
{
    return ApiException(ApiErrorKind::http, noSessionMessage(languageCode()));
}

void PosController::publish(std::optional<QString> error)
{
    const PosState* state = current();
    if (!state)
        return;
    const bool updating = !pendingQuantities_.empty() || cartStale_;
    setPosState(state->copyWith({.cart = mergedCart(), .cartUpdating = updating, .error = std::move(error)}));
}

void PosController::setPosState(PosState next)
{
    setState(state::AsyncValue<PosState>::data(std::move(next)));
}

PosApi PosController::api() const
{
    return PosApi(ref().read(apiClientProvider));
}

QString PosController::languageCode() const
{
    return currentLanguageCode(ref().read(localeProvider));
}

void PosController::rebuild()
{
    ref().invalidateSelf();
}

// The settings, order type and language are read after the wait for the menu or later, so a change
// made during that wait still reaches the engine. `self` keeps the controller alive across the
// waits.
QCoro::Task<std::shared_ptr<OfflineCartEngine>> PosController::makeEngine(Json configuration, std::optional<Json> menu)
{
    auto self = shared_from_this();
    if (!menu) {
        auto cached = PosCacheStore().loadMenu();
        menu = co_await std::move(cached);
    }
    const OfflineRegisterSettings settings = RegisterCacheStore().load();
    std::vector<Product> products;
    // A failed read leaves `products` empty and the engine is still made; a product database that
    // can't be read must not stop the register from opening.
    try {
        auto snapshot = firstProductSnapshot(self->ref().read(productRepositoryProvider));
        products = co_await std::move(snapshot);
    } catch (...) {
        // Without local products the menu's own prices stand.
        recordUnexpected(std::current_exception(), QStringLiteral("pos-engine"));
    }
    OfflineCartInputs inputs = offlineCartInputs(configuration, menu.value_or(Json::object()), settings, products,
                                                 self->orderType_, self->languageCode());
    co_return std::make_shared<OfflineCartEngine>(std::move(inputs));
}

QCoro::Task<> PosController::saveRegisterSettings(Json configuration, Json registerId, Json sessionId,
                                                  std::optional<QString> restaurantCode)
{
    // A file that can't be written leaves the last one; selling goes on.
    RegisterCacheStore().save(
        OfflineRegisterSettings::fromConfiguration(configuration, registerId, sessionId, restaurantCode));
    co_return;
}

// Restaurant "cafe", branch 3 and register 7 give "cafe:3:7". A change in any part makes a new
// key, which makes warmNumberPool due at once.
QString PosController::numberPoolKey(const std::optional<QString>& restaurantCode, qint64 branchId,
                                     const Json& registerId)
{
    return restaurantCode.value_or(QStringLiteral("null")) + u':' + QString::number(branchId) + u':' +
           apiIdOf(registerId).text;
}

void PosController::warmNumberPool(qint64 branchId, Json registerId)
{
    try {
        const QString key = numberPoolKey(ref().read(tenantSlugProvider), branchId, registerId);
        const QDateTime now = Clock::current().now();
        if (numberPoolKey_ == key && numberPoolWarmedAt_) {
            // Whole minutes are compared: 14 min 59 s is 899000 ms, which divides to 14 and
            // returns; 900000 ms gives 15 and goes on. The absolute value keeps a clock that was
            // set back from blocking the warm-up until it catches up.
            const qint64 minutes = std::abs(numberPoolWarmedAt_->msecsTo(now)) / 60000;
            if (minutes < 15)
                return;
        }
        // Set before the first request: a warm-up started meanwhile is not due,
        // and a failed one waits like a successful one.
        numberPoolKey_ = key;
        numberPoolWarmedAt_ = now;
        // reserveNumbers is static and owns its repository and API client, so the detached task
        // doesn't need the controller to stay alive.
        runDetached(reserveNumbers(ref().read(orderRepositoryProvider), api(), branchId, std::move(registerId)),
                    QStringLiteral("pos-number-pool"));
    } catch (...) {
        // No database or client yet: the next build or refresh tries again.
        recordUnexpected(std::current_exception(), QStringLiteral("pos-number-pool"));
    }
}

// The steps depend on each other: the device goes into the request, and the reply's ranges go into
// the store. A failure in either of the first two caches nothing.
QCoro::Task<> PosController::reserveNumbers(std::shared_ptr<OrderRepository> orders, PosApi api, qint64 branchId,
                                            Json registerId)
{
    try {
        const QString device = co_await orders->offlineNumberDevice();
        std::vector<Json> ranges = co_await api.reserveOrderNumbers(branchId, registerId, device);
        Json list(std::move(ranges));
        co_await orders->cacheNumberRanges(std::move(list));
    } catch (...) {
        // The pool is tried again on the next key change or after 15 minutes.
        recordUnexpected(std::current_exception(), QStringLiteral("pos-number-pool"));
    }
}

// The callback holds the controller weakly, so the subscription doesn't keep it alive. Without a
// previous language, the new one is passed as both, which languageChanged treats as no change.
void PosController::listenToLanguage(state::Ref& ref)
{
    std::weak_ptr<PosController> weak = weak_from_this();
    ref.listen(localeProvider, [weak, ref](const QString* previous, const QString& next) {
        if (auto self = weak.lock())
            self->languageChanged(previous ? *previous : next, next, ref);
    });
}

// Codes are compared after mapping, so going from a deprecated code to its current form does
// nothing.
void PosController::languageChanged(const QString& previous, const QString& next, const state::Ref& ref)
{
    const QString code = currentLanguageCode(next);
    if (currentLanguageCode(previous) == code)
        return;
    const PosState* state = current();
    if (state && state->offline && offlineEngine_) {
        relabelOfflineCart(code);
        return;
    }
    // A rebuild would run resetOverlay and lose unsent lines, so a cart in use is only read again.
    // cartUpdating covers a cart that shows no lines but still has changes to send.
    if (state && (state->cartMap().hasLines() || state->cartUpdating)) {
        // The cart's texts come from the cloud in the new language; the lines stay.
        runDetached(refetchCart(), QStringLiteral("pos-language"));
        return;
    }
    // With no lines or unsent changes at stake, a full build is the simplest way to get every text
    // in the new language.
    ref.invalidateSelf();
}

QCoro::Task<PosState> PosController::build(state::Ref ref)
{
    // Every build ends edit mode, and with it the edit's key: the next
    // submit is another order's.
    if (const PosState* before = current(); before && !before->editOrderId.is_null())
        submitUuid_.reset();
    listenToLanguage(ref);
    // Both values are watched before the offline choice, so a change of branch also rebuilds a
    // register that is working offline. The language is listened to instead, because not every
    // change of it may rebuild.
    const std::optional<qint64> branch = ref.watch(selectedBranchProvider);
    const bool workOffline = ref.watch(manualOfflineProvider);
    if (workOffline) {
        auto offline = buildOffline(ref);
        co_return co_await std::move(offline);
    }
    auto online = buildOnline(ref, branch);
    co_return co_await std::move(online);
}

// The controller's cart fields are changed only after the last wait, so a build that fails or is
// replaced earlier leaves the cart and engines of the one before untouched.
QCoro::Task<PosState> PosController::buildOnline(state::Ref ref, std::optional<qint64> branch)
{
    // The build holds the controller through its holder; `self` keeps it for
    // the steps after each wait all the same.
    auto self = shared_from_this();
    Json configuration;
    // C++ doesn't allow co_await inside a catch handler, so the flag carries the lost link out to
    // where the offline build can be awaited.
    bool linkLost = false;
    try {
        auto read = api().configuration(cartToken_, branch);
        configuration = co_await std::move(read);
    } catch (const ApiException& failure) {
        // Only a lost link sells offline; any other refusal is the build's failure.
        if (failure.kind() != ApiErrorKind::network)
            throw;
        linkLost = true;
    }
    stillCurrent(ref);
    if (linkLost) {
        auto offline = self->buildOffline(ref);
        co_return co_await std::move(offline);
    }

    const std::optional<QString> restaurantCode = ref.read(tenantSlugProvider);
    auto cached = PosCacheStore().saveConfig(configuration, restaurantCode);
    co_await std::move(cached);
    stillCurrent(ref);

    const Json* configuredCart = presentValue(configuration, "cart");
    // A missing or malformed cart becomes an empty object, so the state and serverCart_ hold an
    // object after each online build.
    Json cart = configuredCart && configuredCart->is_object() ? *configuredCart : Json::object();
    Json registerId = valueOrNull(configuration, "register_id");
    Json sessionId = valueOrNull(configuration, "session_id");

    // An integer or nothing; anything else fails the build.
    const std::optional<qint64> branchId = optionalWholeNumber(configuration, "branch_id");
    // Stays false without a branch or when the lookup fails; register and session then remain what
    // the configuration named.
    bool sessionKnown = false;
    if (branchId) {
        try {
            auto lookup = self->api().resolveSession(configuration, *branchId);
            RegisterSession found = co_await std::move(lookup);
            // The two answers are treated differently. No register in the reply keeps the
            // configuration's, but the session is taken even when null: a successful lookup that
            // finds none open overrides an id the configuration still carries.
            if (!found.registerId.is_null())
                registerId = std::move(found.registerId);
            sessionId = std::move(found.sessionId);
            sessionKnown = true;
        } catch (const ApiException&) {
            // Not known: a submit then goes out without the session check.
        } catch (const ReplyShapeError&) {
            // As above.
        }
        stillCurrent(ref);
    }

    // After a failed lookup the settings file is left alone, so an unconfirmed pair doesn't
    // replace the last one kept for offline use.
    if (sessionKnown) {
        auto kept = self->saveRegisterSettings(configuration, registerId, sessionId, restaurantCode);
        co_await std::move(kept);
        stillCurrent(ref);
    }
    if (branchId && !registerId.is_null() && !sessionId.is_null() && sessionKnown)
        self->warmNumberPool(*branchId, registerId);

    // This comes after the settings are saved because makeEngine loads them from that file; made
    // earlier, the engine would get the previous register's values.
    auto making = self->makeEngine(configuration, std::nullopt);
    std::shared_ptr<OfflineCartEngine> engine = co_await std::move(making);
    stillCurrent(ref);

    // From here to the end nothing waits, so no other operation can see the new cart beside the
    // old overlay. Unsent lines and quantities belonged to the cart being replaced and are dropped
    // first.
    self->resetOverlay();
    self->serverCart_ = cart;
    self->overlayEngine_ = std::move(engine);
    self->offlineEngine_.reset();

    // The cart was copied into serverCart_ above and the configuration has had its last use, so
    // both can be moved into the state; moving them earlier would leave those steps with emptied
    // values.
    PosState state;
    state.config = PosState::share(std::move(configuration));
    state.cart = PosState::share(std::move(cart));
    state.registerId = std::move(registerId);
    state.sessionId = std::move(sessionId);
    state.sessionKnown = sessionKnown;
    co_return state;
}

}  // namespace tillora
