#pragma once

#include <QAbstractButton>

namespace tillora {

// One tab of the orders screen's bar: its label, underlined in blue while
// selected, and for the Queued tab an amber badge with the number of
// tickets waiting when there are any.
class OrdersTabButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit OrdersTabButton(QWidget* parent = nullptr);

    // 0 shows no badge.
    void setCount(qint64 count);
    qint64 count() const { return count_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString badgeText() const;

    qint64 count_ = 0;
};

}  // namespace tillora
