#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

#include "state/state.h"

namespace tillora {

// The lock-PIN digest of the current lock account, or none (no PIN, or its
// file not read yet). Follows the lock account: every change starts a fresh
// read of that account's file, and a read that ends after the account moved on
// is dropped.
class LockPin : public state::Notifier<std::optional<QString>>, public std::enable_shared_from_this<LockPin> {
public:
    std::optional<QString> build(state::Ref& ref) override;

    // Whether `pin` is the current account's PIN; false while none is held.
    bool verify(const QString& pin);
    // Stores the PIN for the remembered account, then holds its digest.
    QCoro::Task<> setPin(QString pin);
    // True when a PIN is held, or the account's file holds one.
    QCoro::Task<bool> hasPin();

    const QString& account() const { return account_; }

private:
    static QCoro::Task<> loadFor(std::weak_ptr<LockPin> self, QString account, quint64 ticket);
    // Rebuilds first when the lock account changed since the last build.
    void catchUp();

    QString account_ = QStringLiteral("default:default");
    // Bumped by every build and every PIN set here, so an older read never
    // replaces a newer digest.
    quint64 ticket_ = 0;
};

inline const state::NotifierProvider<LockPin> lockPinProvider({}, {.name = "lockPinProvider"});

}  // namespace tillora
