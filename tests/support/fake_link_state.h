#pragma once

#include <QStringList>

#include "link_state.h"

namespace tillora::test {

// A link the test switches by hand: `check` answers the current kinds and
// `set` reports a change, like the platform service does.
class FakeLinkState final : public platform::LinkState {
public:
    explicit FakeLinkState(QStringList kinds = {QStringLiteral("none")}) : kinds_(std::move(kinds)) {}

    QStringList check() override
    {
        ++checks;
        return kinds_;
    }

    void set(QStringList kinds)
    {
        kinds_ = std::move(kinds);
        emit linksChanged(kinds_);
    }
    void goOnline() { set({QStringLiteral("ethernet")}); }
    void goOffline() { set({QStringLiteral("none")}); }

    int checks = 0;

private:
    QStringList kinds_;
};

}  // namespace tillora::test
