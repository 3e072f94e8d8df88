#pragma once

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QColor>
#include <QIcon>

class QVariantAnimation;

namespace tillora {

// The selectable pill of the settings tabs. It keeps no selection of its own:
// the owner passes `selected`, and a tap only runs the action.
class TiloPill : public QAbstractButton {
    Q_OBJECT
public:
    TiloPill(const QString& label, bool selected, std::function<void()> onTap, const QIcon& icon = {},
        int height = 44, QWidget* parent = nullptr);

    bool isSelected() const { return isChecked(); }
    // A change of selection fades between the two looks over 200 ms.
    void setSelected(bool selected);

    // The icon's colour while unselected (the label's by default).
    void setIdleIconColor(QColor color);

    // The label as drawn at the current width (elided when it doesn't fit).
    QString shownLabel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    QFont labelFont() const;
    int contentWidth(const QString& text) const;

    std::function<void()> onTap_;
    int height_;
    std::optional<QColor> idleIconColor_;
    double selection_;  // 0 unselected … 1 selected, animated between
    QVariantAnimation* animation_;
};

}  // namespace tillora
