#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace tillora {

// A small spinning ring for busy buttons and status lines; it turns only
// while shown.
class ProgressRing : public QWidget {
    Q_OBJECT
public:
    explicit ProgressRing(QColor color, int diameter = 18, double stroke = 2.2, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {diameter_, diameter_}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor color_;
    int diameter_;
    double stroke_;
    double angle_ = 0.0;
    QVariantAnimation* spin_;
};

}  // namespace tillora
