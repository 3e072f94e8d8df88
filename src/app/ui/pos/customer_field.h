#pragma once

#include <QWidget>

#include "json/json.h"

class QLabel;
class QToolButton;

namespace tillora {

// The order's customer: with one attached a check mark, the name in bold
// and a button that removes it; without one "Select Customer". A tap on the
// field picks a customer.
class CustomerField : public QWidget {
    Q_OBJECT
public:
    explicit CustomerField(QWidget* parent = nullptr);

    // The attached customer; null or a customer without a name: none.
    void setCustomer(const Json* customer);
    QString shownText() const;
    QToolButton* removeButton() const { return remove_; }

signals:
    void tapped();
    void removeRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void redraw();

    QString name_;
    QLabel* icon_;
    QLabel* text_;
    QLabel* search_;
    QToolButton* remove_;
    bool pressed_ = false;
};

}  // namespace tillora
