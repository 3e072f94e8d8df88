/*
 * Wraps one child widget and fades it between full and reduced strength. setDimmed starts the
 * fade, the tween passes its values to drawAt, and drawAt hands them to the opacity effect.
 * effect_ is declared before fade_, so it exists before the tween that draws through it.
 */
#include "ui/settings/settings_dimmed.h"

#include <QGraphicsOpacityEffect>
#include <QVBoxLayout>

namespace tillora {

namespace {

constexpr double kDimmed = 0.45;

}  // namespace

SettingsDimmed::SettingsDimmed(bool dimmed, QWidget* child, QWidget* parent)
    : QWidget(parent), dimmed_(dimmed), child_(child), effect_(new QGraphicsOpacityEffect(this)),
      fade_([this](double value) { drawAt(value); }, dimmed ? kDimmed : 1.0)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child_);
    setGraphicsEffect(effect_);
    drawAt(fade_.value());
}

void SettingsDimmed::setDimmed(bool dimmed)
{
    // A call with the unchanged state leaves a running fade alone, so this can be called at every
    // redraw.
    if (dimmed == dimmed_)
        return;
    dimmed_ = dimmed;
    fade_.animateTo(dimmed ? kDimmed : 1.0, std::chrono::milliseconds(150), Tween::easeInOut());
}

void SettingsDimmed::drawAt(double opacity)
{
    effect_->setOpacity(opacity);
    // Fully drawn needs no effect (and keeps text rendering sharp).
    effect_->setEnabled(opacity < 1.0);
}

}  // namespace tillora
