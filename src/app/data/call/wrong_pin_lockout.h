#pragma once

#include <chrono>
#include <map>

#include <QHostAddress>
#include <QString>

namespace tillora {

// Stops a host on the network from walking the relay's 9,000 PINs. After a
// few wrong PINs in a row from one address, that address is locked out; each
// further wrong PIN (once a lockout has run out) doubles the next one, up to
// a cap. While locked out the relay answers its PIN checks "bad pin" at once,
// without comparing, so nothing is held open. A right PIN forgets the
// address. Time is the current Clock's.
//
// The records are bounded: one is forgotten once its lockout has run out and
// no wrong PIN has come for a further `memory`; when the table is full, the
// record nearest to being forgotten makes room.
class WrongPinLockout {
public:
    struct Limits {
        int freeTries = 5;
        std::chrono::milliseconds firstLockout = std::chrono::seconds(30);
        std::chrono::milliseconds longestLockout = std::chrono::minutes(15);
        std::chrono::milliseconds memory = std::chrono::minutes(15);
        int maxRecords = 1024;
    };

    WrongPinLockout();
    explicit WrongPinLockout(Limits limits);

    bool isLockedOut(const QHostAddress& source);
    void wrongPin(const QHostAddress& source);
    void rightPin(const QHostAddress& source);

    int records() const { return int(records_.size()); }
    const Limits& limits() const { return limits_; }

private:
    struct Record {
        int wrongInARow = 0;
        qint64 lockedUntilMs = 0;
        qint64 forgetAtMs = 0;
    };
    static QString keyOf(const QHostAddress& source);
    void forgetOld(qint64 nowMs);
    void makeRoom();

    Limits limits_;
    std::map<QString, Record> records_;
    qint64 lastSweepMs_ = 0;
};

}  // namespace tillora
