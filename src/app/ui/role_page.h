#pragma once

#include <memory>
#include <vector>

#include <QWidget>

#include "state/state.h"

namespace tillora {

// The root of a role whose screens are not in this build yet (the edge
// server), and the page of a start that failed: it owns the role's
// container, as the role's own app will, and shows a plain page that says
// which role runs.
class RolePage : public QWidget {
    Q_OBJECT
public:
    RolePage(const QString& role, const QString& detail, std::vector<state::Override> overrides = {},
             QWidget* parent = nullptr);
    ~RolePage() override;

    state::Container& container() { return *container_; }

private:
    std::unique_ptr<state::Container> container_;
};

}  // namespace tillora
