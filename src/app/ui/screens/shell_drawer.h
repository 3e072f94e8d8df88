#pragma once

#include <QWidget>

#include "ui/widgets/tween.h"

namespace tillora {

class SideNav;

// The narrow layout's navigation drawer: a panel sliding in from the start
// edge over the shell, with a scrim behind it that closes it when tapped
// (Escape too).
class ShellDrawer : public QWidget {
    Q_OBJECT
public:
    explicit ShellDrawer(QWidget* parent);

    SideNav* nav() const { return nav_; }
    bool isOpen() const { return open_; }
    void open();
    void close();

    static constexpr int kWidth = 304;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(double shown);

    QWidget* panel_;
    SideNav* nav_;
    bool open_ = false;
    Tween slide_;
};

}  // namespace tillora
