#pragma once

#include <memory>

#include <qcoro/qcorotask.h>

#include "state/state.h"

namespace tillora {

// Whether the main window is in full screen, as far as this side knows:
// false at start (the runner opens the window in its normal frame), then
// whatever the runner answered to the last toggle. The window itself is
// never asked.
class Fullscreen : public state::Notifier<bool> {
public:
    Fullscreen() = default;
    ~Fullscreen() override;

    bool build(state::Ref& ref) override;

    // Asks the runner to switch ("toggleFullScreen" on "tillora/window").
    // While one toggle is under way another one does nothing. A refused
    // transition or a runner without the channel leaves the state as it
    // was; any other failure goes to the caller.
    QCoro::Task<> toggle();
    bool busy() const { return busy_; }

private:
    static QCoro::Task<> run(Fullscreen* self, std::shared_ptr<bool> alive);

    bool busy_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

inline const state::NotifierProvider<Fullscreen> fullscreenProvider({}, {.name = "fullscreenProvider"});

}  // namespace tillora
