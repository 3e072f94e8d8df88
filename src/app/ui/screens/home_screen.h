#pragma once

#include <vector>

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include "ui/admin/nav_section.h"
#include "ui/widgets/tween.h"

class QLabel;
class QScrollArea;

namespace tillora {

class ShellScope;

// One tile of the home page: a large card that opens its menu entry.
class HomeTileCard : public QAbstractButton {
    Q_OBJECT
public:
    HomeTileCard(QString title, char16_t icon, bool primary, bool muted, NavItemRef entry, QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    const NavItemRef& entry() const { return entry_; }
    bool isPrimary() const { return primary_; }
    bool isMuted() const { return muted_; }
    bool isHovered() const { return hovered_; }
    bool isPressed() const { return pressed_; }
    // The subtitle drawn under the title, empty when the language has none.
    QString subtitle() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setHovered(bool hovered);
    void setPressed(bool pressed);

    QString title_;
    char16_t icon_;
    bool primary_;
    bool muted_;
    NavItemRef entry_;
    bool hovered_ = false;
    bool pressed_ = false;
    Tween hover_;  // 0 … 1, toward hovered or pressed
    Tween press_;  // 0 … 1, toward pressed
};

// The page the shell shows first: large tiles for the most used pages, each
// shown only when the shell's menu holds its entry (so only when permitted).
class HomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit HomeScreen(QWidget* parent = nullptr);

    // Columns of the tile grid for the width available to the page.
    static int columnsFor(int width);
    int columns() const;
    const std::vector<HomeTileCard*>& tiles() const { return tiles_; }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void attachToScope();
    void rebuildTiles();
    void layoutTiles();
    void retranslate();

    QPointer<ShellScope> scope_;
    QScrollArea* scroll_;
    QLabel* header_;
    QLabel* subheader_;
    QWidget* grid_;
    std::vector<HomeTileCard*> tiles_;
};

}  // namespace tillora
