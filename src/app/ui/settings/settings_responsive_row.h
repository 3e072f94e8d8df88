#pragma once

#include <vector>

#include <QWidget>

class QBoxLayout;

namespace tillora {

// Editors side by side when there is room: with at least `breakpoint` of
// width, one row of equal shares `gap` apart, tops aligned; narrower, a
// column of full-width children `gap` apart. One child is simply at full
// width; none draws nothing.
class SettingsResponsiveRow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsResponsiveRow(std::vector<QWidget*> children, int breakpoint = 520, int gap = 14,
        QWidget* parent = nullptr);

    // Side by side now.
    bool isRow() const;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrangeFor(int width);

    std::vector<QWidget*> children_;
    int breakpoint_;
    QBoxLayout* layout_;
};

}  // namespace tillora
