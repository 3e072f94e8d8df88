/*
 * Paints an on/off switch and animates it between its two states. All drawing follows one number,
 * position_: the slide animation moves it after a click, and checkStateSet puts it straight at 0
 * or 1. Each change asks for a repaint, and paintEvent derives the colours, the knob's size and
 * its place from it.
 */
#include "ui/widgets/toggle_switch.h"

#include <QPainter>
#include <QVariantAnimation>

#include "ui/theme_colors.h"

namespace tillora {

namespace {

constexpr int kTrackWidth = 52;
constexpr int kTrackHeight = 32;

}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent), slide_(new QVariantAnimation(this))
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    slide_->setDuration(150);
    connect(slide_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        position_ = value.toDouble();
        update();
    });
}

QSize ToggleSwitch::sizeHint() const
{
    // 56 by 44: paintEvent centres the track in the widget, which leaves 2 px at each side and 6
    // px above and below it.
    return {kTrackWidth + 4, kTrackHeight + 12};
}

void ToggleSwitch::checkStateSet()
{
    // Set from code: no slide, the new state shows at once.
    slide_->stop();
    position_ = isChecked() ? 1.0 : 0.0;
    update();
}

void ToggleSwitch::nextCheckState()
{
    // The state changes first, so that slideTo reads the new one and runs towards it.
    setChecked(!isChecked());
    slideTo(isChecked());
}

void ToggleSwitch::slideTo(bool on)
{
    slide_->stop();
    slide_->setStartValue(on ? 0.0 : 1.0);
    slide_->setEndValue(on ? 1.0 : 0.0);
    slide_->start();
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.38);
    const QRectF track(QPointF((width() - kTrackWidth) / 2.0, (height() - kTrackHeight) / 2.0),
        QSizeF(kTrackWidth, kTrackHeight));
    const double t = position_;
    const QColor fill = colors::mix(colors::color(colors::surfaceContainer), colors::color(colors::primary), t);
    const QColor border = colors::mix(colors::color(colors::unselectedControl), colors::color(colors::primary), t);
    painter.setPen(QPen(border, 2));
    painter.setBrush(fill);
    // The outline is pulled in by 1 px, half the pen's width, so the border stays inside the
    // track; the radius shrinks with it, from 16 to 15.
    painter.drawRoundedRect(track.adjusted(1, 1, -1, -1), kTrackHeight / 2.0 - 1, kTrackHeight / 2.0 - 1);
    if (hasFocus()) {
        painter.setPen(QPen(colors::withAlpha(colors::primary, 0.4), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-2, -2, 2, 2), kTrackHeight / 2.0 + 2, kTrackHeight / 2.0 + 2);
    }
    // The knob grows when on, as the material switch does; it slides
    // towards the end edge of the reading direction.
    const double knob = 16 + 8 * t;
    // The knob's centre measured from the start edge: 16 when off, 36 when on, 26 halfway with a
    // 20 px knob. Right to left it is mirrored, so off sits at 52 - 16 = 36.
    double along = 16 + (kTrackWidth - 32) * t;
    if (layoutDirection() == Qt::RightToLeft)
        along = kTrackWidth - along;
    const QPointF centre(track.left() + along, track.center().y());
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors::mix(colors::color(colors::unselectedControl), colors::color(colors::white), t));
    painter.drawEllipse(centre, knob / 2, knob / 2);
}

}  // namespace tillora
