#pragma once

#include <exception>
#include <map>
#include <optional>

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"
#include "ui/overlay/overlay_panel.h"

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tillora {

class AppLocalizations;

// What the cashier picked in the order detail; the card runs it.
enum class OrderDetailAction { pay, print, markServed, updateStatus, edit, cancel, refund };

namespace order_detail {
// A money value's "formatted" text, any other value's text, empty for none.
QString money(const Json& value);
// One option of a line: "Size: Large, Extra" (labels of its values, else its
// value), the name alone, or the values alone.
QString optionLine(const Json& option, const AppLocalizations& l10n);
}  // namespace order_detail

// The whole order, loaded from the cloud when the dialog opens: who and what
// it is for, its lines with options and notes, the money, whether and how it
// was paid, its notes. The header and the footer come from the order as the
// list had it, so they show at once and stay while the order loads or when
// it fails. Each footer button closes the dialog with its action.
class OrderDetailDialog : public Overlay<OrderDetailAction> {
    Q_OBJECT
public:
    enum class Body { loading, failed, notFound, detail };

    OrderDetailDialog(state::Container& container, Json orderId, Json listOrder, QWidget* parent = nullptr);

    Body body() const { return body_; }
    // The footer's buttons by their action (nullptr when not offered).
    QPushButton* actionButton(OrderDetailAction action) const;
    QPushButton* retryButton() const { return retry_; }
    QWidget* bodyWidget() const;

    // Loads the order again; the error stays until the new answer.
    void retry();

    QSize sizeHint() const override;

private:
    static QCoro::Task<> load(QPointer<OrderDetailDialog> self, std::uint64_t attempt);
    void showLoaded(const Json& order);
    void showFailure(std::exception_ptr error);
    void setBody(Body body, QWidget* content);
    QWidget* buildHeader();
    QWidget* buildFooter();
    QWidget* detailPane(const Json& order);

    state::Container& container_;
    Json orderId_;
    Json listOrder_;
    Body body_ = Body::loading;
    std::uint64_t attempt_ = 0;
    QWidget* header_ = nullptr;
    QWidget* footer_ = nullptr;
    QScrollArea* scroll_;
    QPushButton* retry_ = nullptr;
    std::map<OrderDetailAction, QPushButton*> actions_;
};

}  // namespace tillora
