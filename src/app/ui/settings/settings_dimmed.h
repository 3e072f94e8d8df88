#pragma once

#include <QWidget>

#include "ui/widgets/tween.h"

class QGraphicsOpacityEffect;

namespace tillora {

// Draws its child at 0.45 opacity while dimmed and fully otherwise, fading
// over 150 ms. Only the look changes: a dimmed editor still takes taps and
// typing.
class SettingsDimmed : public QWidget {
    Q_OBJECT
public:
    SettingsDimmed(bool dimmed, QWidget* child, QWidget* parent = nullptr);

    void setDimmed(bool dimmed);
    bool isDimmed() const { return dimmed_; }
    // The opacity the child is drawn at now.
    double opacity() const { return fade_.value(); }
    QWidget* child() const { return child_; }

private:
    void drawAt(double opacity);

    bool dimmed_;
    QWidget* child_;
    QGraphicsOpacityEffect* effect_;
    Tween fade_;
};

}  // namespace tillora
