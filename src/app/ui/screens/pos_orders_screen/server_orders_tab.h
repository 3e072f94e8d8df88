#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "json/json.h"
#include "state/state.h"
#include "ui/screens/pos_orders_screen/pull_scroll.h"

namespace tillora {

class ErrorView;
class OrderCard;

// One server tab's latest answer, as the orders screen reads it from its list.
struct ServerTabAnswer {
    enum class Kind { loading, failed, forbidden, orders };
    Kind kind = Kind::loading;
    std::exception_ptr error;
    // The answer's orders, kept alive with it; the same pointer means the
    // same answer.
    std::shared_ptr<const void> owner;
    const std::vector<Json>* orders = nullptr;
};

// The content of an Active, Upcoming or Completed tab: placeholder rows
// while it has no answer, the error with Retry, the forbidden pane, or its
// orders (filtered by type) as cards, else its empty text or the no-match
// pane. A loaded list (or its empty panes) can be pulled down to load again.
class ServerOrdersTab : public PullScroll {
    Q_OBJECT
public:
    enum class Shown { loading, failed, forbidden, empty, noMatch, list };

    ServerOrdersTab(state::Container& container, QString emptyText, std::function<void()> reload,
                    std::function<void()> showAll, std::function<void()> leaveAfterEdit, QWidget* parent = nullptr);

    void showAnswer(const ServerTabAnswer& answer, const std::optional<Json>& filter);
    // The next answer is drawn again even when it is the one shown (the
    // language changed).
    void forget();

    Shown shown() const { return shown_; }
    std::vector<OrderCard*> cards() const;
    // The error pane while shown.
    ErrorView* errorView() const;
    // The text of the empty pane while shown.
    QString emptyText() const;

private:
    void setContent(QWidget* content);

    state::Container& container_;
    QString emptyText_;
    std::function<void()> reload_;
    std::function<void()> showAll_;
    std::function<void()> leaveAfterEdit_;
    Shown shown_ = Shown::loading;
    bool stale_ = false;
    std::shared_ptr<const void> builtOwner_;
    std::exception_ptr builtError_;
    std::optional<QString> builtFilter_;
};

}  // namespace tillora
