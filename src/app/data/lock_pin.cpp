#include "data/lock_pin.h"

#include "async/detached_task.h"
#include "async/next_turn.h"
#include "data/lock_account.h"
#include "data/lock_store.h"

namespace tillora {

std::optional<QString> LockPin::build(state::Ref& ref)
{
    account_ = ref.watch(lockAccountProvider);
    runDetached(loadFor(weak_from_this(), account_, ++ticket_), QStringLiteral("lock_pin"));
    return std::nullopt;
}

QCoro::Task<> LockPin::loadFor(std::weak_ptr<LockPin> self, QString account, quint64 ticket)
{
    // After the build has returned, so the loaded digest is not overwritten by
    // the build's own start value.
    co_await nextTurn();
    const auto digest = LockStore::load(account);
    auto pin = self.lock();
    if (pin && pin->mounted() && pin->ticket_ == ticket && pin->account_ == account && digest)
        pin->setState(digest);
}

void LockPin::catchUp()
{
    ref().container().read(lockPinProvider);
}

bool LockPin::verify(const QString& pin)
{
    catchUp();
    const auto& digest = state();
    return digest && hashLockPin(pin) == *digest;
}

QCoro::Task<> LockPin::setPin(QString pin)
{
    catchUp();
    const QString digest = hashLockPin(pin);
    // A failed write still holds the PIN for this run; the file decides after
    // the next start.
    LockStore::save(account_, digest);
    ++ticket_;
    setState(digest);
    co_return;
}

QCoro::Task<bool> LockPin::hasPin()
{
    catchUp();
    if (state())
        co_return true;
    const auto digest = LockStore::load(account_);
    if (digest) {
        ++ticket_;
        setState(digest);
    }
    co_return digest.has_value();
}

}  // namespace tillora
