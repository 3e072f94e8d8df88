#pragma once

#include <chrono>
#include <optional>

#include <QDateTime>
#include <QHash>
#include <QString>

namespace tillora {

// Sign-ins refused by the cloud, counted per paired device: after a few in a
// row the device must wait before the edge asks the cloud again, a wait that
// doubles with each further refusal up to a cap. Every tablet reaches the
// cloud from the edge's one address, so one tablet guessing would otherwise
// spend the cloud's attempt limit for the whole restaurant. A sign-in that
// succeeds clears the device's count. Memory only; time is the caller's.
class EdgeSignInLimit {
public:
    static constexpr int kFreeRefusals = 5;
    static constexpr std::chrono::seconds kFirstWait{30};
    static constexpr std::chrono::seconds kLongestWait{15 * 60};

    // How long the device must still wait; nothing when it may sign in.
    std::optional<std::chrono::seconds> waitFor(const QString& deviceId, const QDateTime& now);
    void refused(const QString& deviceId, const QDateTime& now);
    void accepted(const QString& deviceId);

private:
    struct Record {
        int refusals = 0;
        QDateTime until;  // invalid while no wait is due
    };
    // Records idle this long after their last wait are forgotten.
    void forgetIdle(const QDateTime& now);

    QHash<QString, Record> records_;
};

}  // namespace tillora
