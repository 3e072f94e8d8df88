#pragma once

#include <memory>
#include <vector>

#include <QWidget>

#include "state/state.h"

namespace tillora {

// The page of a start that failed: it owns a container, as a role's own
// app does, and shows a plain page with a title and a detail.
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
