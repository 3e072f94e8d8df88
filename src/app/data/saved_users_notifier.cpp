/*
 * Keeps the saved accounts of the chosen restaurant as provider state and changes them through the
 * store. save, remove and rememberCashierName each take a fresh read, change a copy of its map and
 * pass both to commit, which writes and then publishes. They contain no co_await, so read, change
 * and write run in one go; a suspension in between could let one change overwrite another.
 */
#include "data/saved_users_notifier.h"

#include "data/diagnostics.h"
#include "data/saved_user_cipher.h"
#include "data/tenant_store.h"

namespace tillora {

namespace {

QString codeOrEmpty(const std::optional<QString>& code)
{
    return code.value_or(QString());
}

QList<SavedUser> listOf(const SavedUsersMap& map, const QString& code)
{
    const auto* users = map.find(code);
    return users ? *users : QList<SavedUser>();
}

// A file that is there but could not be read is never written over; the
// change is dropped and noted for support staff.
bool unreadable(const SavedUsersStore::ChangeRead& read)
{
    if (read.kind != SavedUsersStore::ChangeRead::Kind::unreadable)
        return false;
    Diagnostics::record(QStringLiteral("saved accounts file could not be read; the change was not written"),
                        std::nullopt, QStringLiteral("saved_users"));
    return true;
}

}  // namespace

SavedUsersNotifier::SavedUsersNotifier(std::shared_ptr<const SavedUsersStore> store)
    : store_(store ? std::move(store) : std::make_shared<const SavedUsersStore>())
{
}

QList<SavedUser> SavedUsersNotifier::build(state::Ref& ref)
{
    // watch makes a change of restaurant run build again, with a new read of the file; currentCode
    // uses read instead, since it needs only the value of the moment.
    const QString code = codeOrEmpty(ref.watch(tenantSlugProvider));
    return listOf(store_->load(), code);
}

QString SavedUsersNotifier::currentCode() const
{
    return codeOrEmpty(ref().read(tenantSlugProvider));
}

void SavedUsersNotifier::commit(const SavedUsersStore::ChangeRead& read, const SavedUsersMap& map,
                                const QString& code)
{
    // A write that fails still shows the change until the next read.
    store_->writeBack(read, map);
    // The state holds one restaurant's list, so a change for another code goes to the file only.
    // The state is also left alone once the notifier is no longer mounted.
    if (mounted() && currentCode() == code)
        setState(listOf(map, code));
}

QCoro::Task<> SavedUsersNotifier::save(QString code, QString identifier, QString token, QString pin,
                                       std::optional<QString> cashierName)
{
    const auto read = store_->readForChange();
    if (unreadable(read))
        co_return;
    SavedUsersMap map = read.map;
    QList<SavedUser> users = listOf(map, code);
    const QString folded = identifier.toLower();
    users.removeIf([&](const SavedUser& user) { return user.identifier.toLower() == folded; });
    users.append(encryptSavedUser(identifier, token, pin, std::move(cashierName)));
    map.set(code, std::move(users));
    commit(read, map, code);
}

QCoro::Task<> SavedUsersNotifier::remove(QString code, QString identifier)
{
    const auto read = store_->readForChange();
    if (unreadable(read))
        co_return;
    SavedUsersMap map = read.map;
    QList<SavedUser> users = listOf(map, code);
    users.removeIf([&](const SavedUser& user) { return user.identifier == identifier; });
    // Removing the last account leaves the code in the map with an empty list, written as [],
    // rather than dropping the entry.
    map.set(code, std::move(users));
    commit(read, map, code);
}

QCoro::Task<> SavedUsersNotifier::rememberCashierName(QString code, QString identifier, QString name)
{
    const auto read = store_->readForChange();
    if (unreadable(read) || !read.map.find(code))
        co_return;
    SavedUsersMap map = read.map;
    QList<SavedUser> users = listOf(map, code);
    const QString folded = identifier.toLower();
    for (auto& user : users) {
        if (user.identifier.toLower() != folded)
            continue;
        if (user.cashierName == name)
            co_return;
        // Salt, verifier and enciphered token are copied unchanged, which is why a new name needs
        // no PIN.
        user = user.withCashierName(name);
        map.set(code, std::move(users));
        commit(read, map, code);
        // The loop must end here, because users has been moved from. Only the first matching
        // account is changed.
        co_return;
    }
}

}  // namespace tillora
