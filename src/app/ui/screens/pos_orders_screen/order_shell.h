#pragma once

#include <functional>

#include <QColor>
#include <QFrame>

class QGridLayout;
class QLabel;
class QScrollArea;

namespace tillora {

// The frame of an order card: an accent bar in the order's colour, the
// details block, the total and the action row. From 560 px wide they stand
// in one row; narrower, the total and the action row go under the details.
// The action row scrolls sideways and keeps to the row's end. A tap
// anywhere else on the frame opens the order, while `onOpen` is set and
// the frame is enabled.
class OrderShell : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 560;

    OrderShell(QColor accentColor, QWidget* detailsBlock, const QString& totalText, QWidget* actionRow,
               std::function<void()> onOpen, QWidget* parent = nullptr);

    bool isWide() const { return wide_; }
    QLabel* totalLabel() const { return total_; }
    QWidget* actionRow() const { return actionRow_; }
    void setOpenEnabled(bool enabled) { openEnabled_ = enabled; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void arrange(bool wide);

    QWidget* details_;
    QLabel* total_;
    QWidget* actionRow_;
    QScrollArea* actions_;
    QGridLayout* grid_;
    std::function<void()> onOpen_;
    bool openEnabled_ = true;
    bool pressed_ = false;
    bool wide_ = true;
};

}  // namespace tillora
