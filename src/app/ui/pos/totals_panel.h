#pragma once

#include <memory>
#include <optional>

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "data/pos/pos_state.h"
#include "data/pos/submit_result.h"
#include "state/state.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;

namespace tillora {

class ActionButton;
class IconTile;
class InvoiceRowsView;
class OptionToggle;
class OrderPanel;
class PosRegisterHandlers;

// The order side of the register: quick actions, the order panel with the
// cart lines, notes, discount or voucher, the invoice rows and the total,
// the held-orders entry and the buttons that submit the order. In the
// narrow layout it carries the menu panel at the top of its scroll area,
// 420 high. It publishes what its pay and send buttons would do for the
// keyboard shortcuts on every redraw, and withdraws it when it goes.
class TotalsPanel : public QWidget {
    Q_OBJECT
public:
    explicit TotalsPanel(state::Container& container, QWidget* parent = nullptr);
    ~TotalsPanel() override;

    // The register's state, the embedded-menu flag and the tall flag (the
    // invoice rows may stay pinned).
    void showState(const PosState& state, bool embeddedMenu, bool tall);
    // Puts the menu panel at the top of the scroll area, or takes it out
    // (nullptr); the panel is not owned.
    void embedMenu(QWidget* menu);

    const std::optional<PosState>& state() const { return state_; }
    bool embeddedMenu() const { return embeddedMenu_; }
    bool isTall() const { return tall_; }
    QWidget* embeddedMenuWidget() const { return menu_; }

    // A submission runs: pay shows its ring; pay, send, hold and clear are off.
    // Set and cleared only by the submission.
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // The till may take cash: online, or offline with a register and session.
    bool canTakeCash() const;
    bool pinnedRows() const;

    // The single path from the cart to an order ("pay_and_fire",
    // "send_to_kitchen", "hold_order"): the customer and zone questions,
    // settling, the submit, kitchen tickets, the pay dialog while the order
    // is created (online pay) and the notices; busy while it runs.
    QCoro::Task<> submit(QString action);

    OrderPanel* orderPanel() const { return order_; }
    QScrollArea* scrollArea() const { return scroll_; }
    std::vector<IconTile*> quickActions() const { return quick_; }
    QLabel* cashWarning() const { return cashWarning_; }
    QPlainTextEdit* notesField() const { return notes_; }
    OptionToggle* discountToggle() const { return discountToggle_; }
    OptionToggle* voucherToggle() const { return voucherToggle_; }
    QComboBox* discountPicker() const { return discounts_; }
    QToolButton* removeDiscountButton() const { return removeDiscount_; }
    QLineEdit* voucherField() const { return voucher_; }
    QPushButton* applyVoucherButton() const { return applyVoucher_; }
    InvoiceRowsView* invoiceRowsView() const { return invoice_; }
    QLabel* totalValue() const { return totalValue_; }
    QPushButton* heldOrdersButton() const { return held_; }
    ActionButton* payButton() const { return pay_; }
    ActionButton* sendButton() const { return send_; }
    ActionButton* holdButton() const { return hold_; }
    ActionButton* clearButton() const { return clear_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void redraw();
    void arrange();
    void retranslate();
    void publishHandlers();
    void openHeldOrders();
    void openCashMovement();
    QCoro::Task<> holdPressed();
    static QCoro::Task<> runHold(QPointer<TotalsPanel> self);
    // The submission (totals_panel_submit.cpp).
    struct Submission;
    static QCoro::Task<> runSubmit(QPointer<TotalsPanel> self, QString action);
    static QCoro::Task<std::optional<SubmitResult>> submitOrder(QPointer<TotalsPanel> self,
                                                                std::shared_ptr<Submission> submission);
    static QCoro::Task<> orderSaved(QPointer<TotalsPanel> self, std::shared_ptr<Submission> submission,
                                    QString reference);
    static QCoro::Task<> printForPay(QPointer<TotalsPanel> self, std::shared_ptr<Submission> submission,
                                     QString reference);

    state::Container& container_;
    std::shared_ptr<PosRegisterHandlers> handlers_;
    state::Subscription heldSubscription_;
    std::optional<PosState> state_;
    bool embeddedMenu_ = false;
    bool tall_ = false;
    bool arranged_ = false;
    bool arrangedNarrow_ = false;
    bool arrangedPinned_ = false;
    bool busy_ = false;
    bool holding_ = false;
    bool discountMode_ = true;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    QPointer<QWidget> menu_;
    QVBoxLayout* inner_;
    std::vector<IconTile*> quick_;
    OrderPanel* order_;
    QLabel* cashWarning_;
    QLabel* notesLabel_;
    QPlainTextEdit* notes_;
    OptionToggle* discountToggle_;
    OptionToggle* voucherToggle_;
    QWidget* discountRow_;
    QComboBox* discounts_;
    Json discountList_;
    QToolButton* removeDiscount_;
    QWidget* voucherRow_;
    QLineEdit* voucher_;
    QPushButton* applyVoucher_;
    QVBoxLayout* unpinnedSlot_;
    InvoiceRowsView* invoice_;
    QPushButton* held_;
    QVBoxLayout* scrollActionsSlot_;
    QWidget* rule_;
    QVBoxLayout* footer_;
    QWidget* pinnedRule_;
    QWidget* totalRow_;
    QLabel* totalLabel_;
    QLabel* totalValue_;
    QWidget* actionsRow_;
    ActionButton* pay_;
    ActionButton* send_;
    ActionButton* hold_;
    ActionButton* clear_;
};

}  // namespace tillora
