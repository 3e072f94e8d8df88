#pragma once

#include <optional>

#include "edge/edge_branch_config.h"
#include "edge/window/edge_card.h"

namespace tillora {

class EdgeFact;
class BoxedNotice;
class EdgeOrderStore;

// The branch this edge serves and its order store: orders waiting to be
// sent and orders held here; without a branch, a notice saying how to set
// one up.
class EdgeStatusCard : public EdgeCard {
    Q_OBJECT
public:
    explicit EdgeStatusCard(QWidget* parent = nullptr);

    // `orders` may be null (no store: the counts are not available).
    void show(const std::optional<EdgeBranchConfig>& branch, const EdgeOrderStore* orders);

private:
    BoxedNotice* notConfigured_;
    QWidget* facts_;
    EdgeFact* branch_;
    EdgeFact* register_;
    EdgeFact* pending_;
    EdgeFact* held_;
};

}  // namespace tillora
