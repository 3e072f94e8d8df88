#pragma once

#include <optional>

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"
#include "ui/money_style.h"
#include "ui/overlay/overlay_panel.h"

class QAbstractButton;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tillora {

class AppLocalizations;

// The editor of one cart line: quantity, takeaway for this line (only while
// the order is dine-in), a note, a custom price (typed on the price keypad,
// only with the price right), a change of options through the modifier
// picker, and removal after a question. It works on the line as it stood
// when opened. Save issues only the changed calls, one after another in the
// order quantity, takeaway, note, price, and closes at once; once closing,
// Save, Close and Remove do nothing more. It never closes with a result.
class LineEditor : public Overlay<bool> {
    Q_OBJECT
public:
    LineEditor(state::Container& container, Json line, QWidget* parent = nullptr);
    ~LineEditor() override;

    // The editor's values and what follows from them.
    qint64 quantity() const { return qty_; }
    bool takeaway() const { return takeaway_; }
    double priceValue() const { return priceValue_; }
    bool priceOverridden() const { return priceOverridden_; }
    bool canChangePrice() const;
    bool isDirty() const;
    bool isClosing() const { return closing_; }
    // The money text of an amount in this line's money, and the plain number.
    QString moneyText(double amount) const;
    QString plainNumber(double amount) const;
    QString unitDisplay() const;
    QString lineTotal() const;

    void save();
    void close();
    QCoro::Task<> confirmRemove();
    QCoro::Task<> changeOptions();
    QCoro::Task<> openKeypad();
    void resetPrice();

    QAbstractButton* decreaseButton() const { return minus_; }
    QAbstractButton* increaseButton() const { return plus_; }
    QLabel* quantityLabel() const { return qtyLabel_; }
    QLabel* summaryLabel() const { return summary_; }
    QWidget* orderTypeChoice() const { return typeChoice_; }
    QAbstractButton* dineInSegment() const { return dineIn_; }
    QAbstractButton* takeawaySegment() const { return takeawaySegment_; }
    QPlainTextEdit* noteField() const { return note_; }
    QLineEdit* priceField() const { return price_; }
    QLabel* originalPriceLabel() const { return original_; }
    QToolButton* resetButton() const { return reset_; }
    QPushButton* changeOptionsLink() const { return changeOptions_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* removeButton() const { return remove_; }
    QToolButton* closeButton() const { return closeButton_; }
    QLabel* footerTotal() const { return footerTotal_; }

    QSize sizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The line's own values, read again each time they are used.
    QString lineId() const;
    std::optional<qint64> productId() const;
    const Json& unitPrice() const;
    int precision() const;
    double originalAmount() const;
    double currentAmount() const;
    double effectiveUnit() const;
    bool priceEdited() const;
    // The menu's entry for the line's product; null when the menu is not
    // loaded or lacks it.
    Json menuProduct() const;
    Json productOptions() const;

    void redraw();
    void recomputeOverride();
    void showPriceText();
    void readPriceText();

    static QCoro::Task<> runRemove(QPointer<LineEditor> self);
    static QCoro::Task<> runChangeOptions(QPointer<LineEditor> self);
    static QCoro::Task<> runKeypad(QPointer<LineEditor> self);

    state::Container& container_;
    Json line_;
    MoneyStyle style_;
    state::Subscription orderType_;
    state::Subscription permissions_;
    state::Subscription menu_;

    qint64 qty_ = 1;
    bool takeaway_ = false;
    bool priceOverridden_ = false;
    double priceValue_ = 0;
    qint64 initialQty_ = 1;
    bool initialTakeaway_ = false;
    QString initialNote_;
    double initialPrice_ = 0;
    bool closing_ = false;

    QPushButton* changeOptions_;
    QToolButton* closeButton_;
    QAbstractButton* minus_;
    QLabel* qtyLabel_;
    QAbstractButton* plus_;
    QLabel* summary_;
    QWidget* typeChoice_;
    QAbstractButton* dineIn_;
    QAbstractButton* takeawaySegment_;
    QPlainTextEdit* note_;
    QLabel* noteCount_;
    QLabel* original_;
    QToolButton* reset_;
    QLineEdit* price_;
    QLabel* footerTotal_;
    QPushButton* save_;
    QPushButton* remove_;
};

// Opens the editor for `line` over the register, from `context`; a tap
// outside it does not close it.
void openLineEditor(state::Container& container, const Json& line, QWidget* context);

}  // namespace tillora
