#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/settings_file.h"
#include "json/json.h"

namespace tillora {

// Where the phone companion app reaches the caller-ID relay, and the PIN it
// must send.
struct CallRelayConfig {
    // As the file gives it; a value no socket can take makes the bind fail.
    qint64 port = 8787;
    QString pin;

    bool operator==(const CallRelayConfig&) const = default;
};

// The relay's settings file, "tillora_call_relay.json": {"port": 8787,
// "pin": "1234"}. It is written only when it is missing or damaged; a file
// the till can read is never rewritten, so a PIN typed into the phone stays
// good.
class CallRelayStore {
public:
    static constexpr int defaultPort = 8787;

    CallRelayStore();

    // The file's settings; when it is missing or damaged, port 8787 and a new
    // four-digit PIN from the secure random source, written over it (a failed
    // write is ignored: the new settings are still used). Does not suspend,
    // so two loads never both make a file. Throws only when the system's
    // random source fails.
    QCoro::Task<CallRelayConfig> loadOrCreate() const;

    // The settings of a file's JSON: an object whose "port" is a number
    // (truncated) and whose "pin" is present and not null (its text form).
    static std::optional<CallRelayConfig> read(const Json& file);
    // 1000 to 9999, each equally likely.
    static QString newPin();

private:
    SettingsFile file_;
};

}  // namespace tillora
