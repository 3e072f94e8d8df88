#pragma once

#include <vector>

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "data/pos/held_carts.h"
#include "state/state.h"
#include "ui/overlay/overlay_panel.h"

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tillora {

// One held cart in the dialog: its name, and under it the item count, the
// total, the order type and the time it was held; "Delete" and "Resume".
class HeldRow : public QWidget {
    Q_OBJECT
public:
    HeldRow(const HeldCart& cart, QWidget* parent = nullptr);

    const HeldCart& cart() const { return cart_; }
    QString title() const;
    QString subtitle() const;
    QToolButton* deleteButton() const { return delete_; }
    QPushButton* resumeButton() const { return resume_; }

    // "2 item(s) · SAR 12 · drive thru · 09:05".
    static QString subtitleOf(const HeldCart& cart, const QString& itemsWord);

private:
    HeldCart cart_;
    QLabel* title_;
    QLabel* subtitle_;
    QToolButton* delete_;
    QPushButton* resume_;
};

// The held carts, kept up to date while open. Delete drops a held cart at
// once; Resume brings it back as the register's cart with its order type
// and table, then closes. Ends with nothing.
class HeldOrdersDialog : public Overlay<bool> {
    Q_OBJECT
public:
    explicit HeldOrdersDialog(state::Container& container, QWidget* parent = nullptr);

    std::vector<HeldRow*> rows() const;
    QLabel* emptyText() const { return empty_; }
    QPushButton* closeButton() const { return close_; }

    QCoro::Task<> resume(HeldCart cart);
    void discard(const HeldCart& cart);

    QSize sizeHint() const override;

private:
    void showCarts(const std::vector<HeldCart>& carts);
    static QCoro::Task<> runResume(QPointer<HeldOrdersDialog> self, HeldCart cart);

    state::Container& container_;
    state::Subscription held_;
    QVBoxLayout* list_;
    QLabel* empty_;
    QPushButton* close_;
};

}  // namespace tillora
