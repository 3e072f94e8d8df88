#pragma once

#include <vector>

#include <QString>
#include <QWidget>

#include "data/pos/offline_cart.h"
#include "state/state.h"

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tillora {

class ElidedLabel;
class FittedText;
class TiloPill;

// One line of the simple offline cart: name, unit price, − quantity +, and
// the line total.
class OfflineLineRow : public QWidget {
    Q_OBJECT
public:
    OfflineLineRow(state::Container& container, const OfflineCartLine& line, QWidget* parent = nullptr);

    const OfflineCartLine& line() const { return line_; }
    QString nameText() const;
    QString unitText() const;
    QString qtyText() const;
    QString totalText() const;
    QToolButton* minusButton() const { return minus_; }
    QToolButton* plusButton() const { return plus_; }

private:
    state::Container& container_;
    OfflineCartLine line_;
    ElidedLabel* name_;
    FittedText* unit_;
    QToolButton* minus_;
    QLabel* qty_;
    QToolButton* plus_;
    FittedText* total_;
};

// The order side of the simple offline page: the order-type chips (a choice
// that changes nothing else), the lines of the offline cart, its total and
// why there is no checkout here. Money in the register's cached settings.
class OfflineOrderPane : public QWidget {
    Q_OBJECT
public:
    explicit OfflineOrderPane(state::Container& container, QWidget* parent = nullptr);

    // "takeaway" when opened.
    const QString& orderType() const { return orderType_; }
    const std::vector<TiloPill*>& typeChips() const { return chips_; }
    const std::vector<OfflineLineRow*>& rows() const { return rows_; }
    QWidget* emptyState() const { return empty_; }
    FittedText* totalValue() const { return total_; }
    QLabel* checkoutNote() const { return note_; }
    QPushButton* clearButton() const { return clear_; }

    // In the narrow layout the page scrolls as a whole: the lines then take
    // the height they need instead of scrolling inside the pane.
    void setScrollsLines(bool scrolls);

protected:
    void changeEvent(QEvent* event) override;

private:
    void redraw();
    void retranslate();
    void fitLines();

    state::Container& container_;
    state::Subscription cart_;
    QString orderType_ = QStringLiteral("takeaway");
    bool scrollsLines_ = true;
    std::vector<TiloPill*> chips_;
    QWidget* empty_;
    QLabel* emptyTitle_;
    QLabel* emptyText_;
    QScrollArea* linesScroll_;
    QWidget* linesBox_;
    QVBoxLayout* lines_;
    std::vector<OfflineLineRow*> rows_;
    QLabel* totalLabel_;
    FittedText* total_;
    QLabel* note_;
    QPushButton* clear_;
};

}  // namespace tillora
