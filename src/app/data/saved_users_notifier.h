#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QString>
#include <qcoro/qcorotask.h>

#include "data/saved_user.h"
#include "data/saved_users_store.h"
#include "state/state.h"

namespace tillora {

// The saved accounts of the current restaurant, in file order; empty while no
// restaurant is chosen or the file holds none for it.
//
// The three operations read the whole file, change one restaurant's list and
// write it back. They write only when the file is missing or was read whole:
// a file that is there but could not be read is left as it is (the change is
// dropped), so a passing read failure can't wipe every saved account.
class SavedUsersNotifier : public state::Notifier<QList<SavedUser>> {
public:
    explicit SavedUsersNotifier(std::shared_ptr<const SavedUsersStore> store = nullptr);

    QList<SavedUser> build(state::Ref& ref) override;

    // Adds the account at the end, replacing one of the same identifier in any
    // letter case.
    QCoro::Task<> save(QString code, QString identifier, QString token, QString pin,
                       std::optional<QString> cashierName);
    // Removes the accounts of exactly this identifier (letter case counts).
    QCoro::Task<> remove(QString code, QString identifier);
    // Refreshes the stored cashier name of the identifier (any letter case)
    // when it changed.
    QCoro::Task<> rememberCashierName(QString code, QString identifier, QString name);

private:
    // Writes the changed map and publishes the code's list when it is the
    // current restaurant. Nothing happens when the file may not be written.
    void commit(const SavedUsersStore::ChangeRead& read, const SavedUsersMap& map, const QString& code);
    QString currentCode() const;

    std::shared_ptr<const SavedUsersStore> store_;
};

inline const state::NotifierProvider<SavedUsersNotifier> savedUsersProvider({}, {.name = "savedUsersProvider"});

}  // namespace tillora
