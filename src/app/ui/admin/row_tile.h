#pragma once

#include <functional>

#include <QFrame>

namespace tillora {

// One record in a back-office list, on white with a hover and focus tint:
// a click, Enter or Space opens it.
class RowTile : public QFrame {
    Q_OBJECT
public:
    explicit RowTile(std::function<void()> open, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> open_;
};

}  // namespace tillora
