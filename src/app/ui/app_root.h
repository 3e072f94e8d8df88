#pragma once

#include <memory>
#include <vector>

#include <QWidget>

#include "state/state.h"

namespace tillora {

class OverlayHost;

// The application's root page, hosted in the runner's main window. It owns
// the state-holder container of the run (started with `overrides`, which is
// how the entry hands in what the runner gave it). Every screen is shown as
// the page of its overlay host, so that dialogs, sheets and notices are drawn
// inside the window; the app-wide keys refer to that host while the root lives.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    explicit AppRoot(std::vector<state::Override> overrides = {}, QWidget* parent = nullptr);
    ~AppRoot() override;

    state::Container& container() { return *container_; }
    OverlayHost* overlays() const { return overlays_; }

private:
    std::unique_ptr<state::Container> container_;
    OverlayHost* overlays_;
};

}  // namespace tillora
