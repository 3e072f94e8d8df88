/*
 * Maps a range of doubles onto the whole positions of a slider, with a percentage beside it.
 * Dragging updates the label and emits moved; setValue() does so silently. The range must not be
 * empty and steps must be above zero, since both are divided by.
 */
#include "ui/widgets/step_slider.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include "ui/theme_colors.h"
#include "ui/tillora_type.h"

namespace tillora {

StepSlider::StepSlider(double low, double high, int steps, QWidget* parent)
    : QWidget(parent), low_(low), high_(high), steps_(steps), slider_(new QSlider(Qt::Horizontal)), percent_(new QLabel)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    slider_->setRange(0, steps);
    slider_->setSingleStep(1);
    slider_->setPageStep(1);
    slider_->setCursor(Qt::PointingHandCursor);
    TilloraType::text({.color = colors::color(colors::primary), .size = 14, .weight = 700}).applyTo(percent_);
    // Room for three digits keeps the slider from changing length between 90% and 100%. The font
    // has to be applied first.
    percent_->setMinimumWidth(QFontMetrics(percent_->font()).horizontalAdvance(QStringLiteral("100%")) + 4);
    row->addWidget(slider_, 1);
    row->addWidget(percent_);
    connect(slider_, &QSlider::valueChanged, this, [this](int position) {
        percent_->setText(percent(valueAt(position)));
        emit moved(valueAt(position));
    });
    setValue(low);
}

void StepSlider::setValue(double value)
{
    const double step = (high_ - low_) / steps_;
    // From 0.8 to 1.2 in 4 steps, 1.1 becomes position 3; values outside the range stop at the
    // ends.
    const int position = std::clamp(static_cast<int>(std::lround((value - low_) / step)), 0, steps_);
    // With the slider's signals blocked its handler does not run, so the label is set by hand.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(position);
    percent_->setText(percent(value));
}

double StepSlider::value() const
{
    return valueAt(slider_->value());
}

QString StepSlider::percent(double scale)
{
    return QString::number(std::lround(scale * 100)) + u'%';
}

QString StepSlider::percentText() const
{
    return percent_->text();
}

double StepSlider::valueAt(int position) const
{
    return low_ + (high_ - low_) * position / steps_;
}

}  // namespace tillora
