/*
 * Shows the digit count as child widgets that the row places by hand, without a layout.
 * setFilled() and setError() store the state in the row and hand it to the dots, where a change of
 * fill fades while an error recolours the ring at once. setOffset() is what places the dots: at
 * construction, for a sideways shift and after a change of layout direction.
 */
#include "ui/widgets/pin_dots.h"

#include <QEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "ui/localization.h"
#include "ui/theme_colors.h"

namespace tillora {

namespace {
constexpr int kDigits = 4;

// Blends the four channels, alpha included, in a straight line: t = 0 gives a, t = 1 gives b.
QColor mixed(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}
}  // namespace

// One circle. shown_ is the fill as drawn, from 0 to 1, and trails filled_ while the fade runs.
class PinDots::Dot : public QWidget {
public:
    Dot(const PinDots::Look& look, int index, QWidget* parent)
        : QWidget(parent), look_(look), fade_(new QVariantAnimation(this))
    {
        setObjectName(look.keyPrefix + QString::number(index));
        setFixedSize(look.diameter, look.diameter);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        fade_->setDuration(80);
        connect(fade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            shown_ = v.toDouble();
            update();
        });
    }

    void setState(bool filled, bool error)
    {
        error_ = error;
        // The row calls this for each dot at every change, so only a dot whose fill differs starts
        // a fade: going from two digits to three animates the third alone.
        if (filled != filled_) {
            filled_ = filled;
            fade_->stop();
            // Starting from the drawn value avoids a jump: a digit deleted when its dot is at 0.6
            // fades back from 0.6.
            fade_->setStartValue(shown_);
            fade_->setEndValue(filled ? 1.0 : 0.0);
            fade_->start();
        }
        update();
    }
    bool isFilled() const { return filled_; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ring = error_ ? look_.errorRing : mixed(look_.emptyRing, look_.filledRing, shown_);
        QColor fill = look_.filled;
        fill.setAlphaF(fill.alphaF() * shown_);
        // A pen is centred on the outline it draws, so moving the outline in by half the pen's
        // width keeps the ring inside the widget; a ring of 2 is drawn 1 pixel in.
        const double inset = look_.ring / 2;
        painter.setPen(QPen(ring, look_.ring));
        painter.setBrush(fill);
        painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }

private:
    PinDots::Look look_;
    QVariantAnimation* fade_;
    bool filled_ = false;
    bool error_ = false;
    double shown_ = 0.0;
};

PinDots::PinDots(Look look, QWidget* parent) : QWidget(parent), look_(std::move(look))
{
    setObjectName(QStringLiteral("pin_dots"));
    // The size has to be fixed before setOffset(), which centres the dots within width().
    setFixedSize(sizeHint());
    for (int i = 0; i < kDigits; ++i)
        dots_ << new Dot(look_, i, this);
    setOffset(0);
    retranslate();
}

PinDots::Look PinDots::lockScreen()
{
    QColor empty(Qt::white);
    empty.setAlphaF(0.38);
    const QColor periwinkle = colors::color(colors::inversePrimary);
    return {18, 10, 2.0, periwinkle, periwinkle, empty, QColor(0xFF, 0x8A, 0x8A), QStringLiteral("pin-dot-")};
}

PinDots::Look PinDots::dialog()
{
    const QColor accent = colors::color(colors::primary);
    const QColor grey = colors::color(colors::outline);
    return {14, 7, 1.5, accent, accent, grey, colors::color(colors::error), QStringLiteral("pin_dialog_dot_")};
}

PinDots::Look PinDots::signIn()
{
    const QColor primary = colors::color(colors::primary);
    const QColor grey = colors::color(colors::outline);
    return {16, 9, 1.5, primary, primary, grey, colors::color(colors::error), QStringLiteral("pin_stage_dot_")};
}

// The lock screen look gives 4 × (18 + 2 × 10) + 16 = 168 by 18 pixels, so the row can move 8
// pixels either way before its outer gaps are used up.
QSize PinDots::sizeHint() const
{
    // Room for the shake on both sides.
    return {kDigits * (look_.diameter + 2 * look_.gap) + 16, look_.diameter};
}

void PinDots::setFilled(int count)
{
    // Counts outside 0 to 4 are clamped, so a longer entry just fills the row.
    filled_ = qBound(0, count, kDigits);
    for (int i = 0; i < kDigits; ++i)
        dots_[i]->setState(i < filled_, error_);
    retranslate();
}

void PinDots::setError(bool error)
{
    // Passing the unchanged count again hands the new error flag to the dots without starting a
    // fade.
    error_ = error;
    setFilled(filled_);
}

void PinDots::setOffset(double offset)
{
    // Kept so that a change of layout direction can place the dots again with the same shift.
    offset_ = offset;
    const int rowWidth = kDigits * (look_.diameter + 2 * look_.gap);
    // In the dialog look a slot is 28 wide and the row 112 of 128, so start is 8 and the first dot
    // lands at 8 + 7 = 15. Right to left it takes slot 3 and lands at 99.
    const double start = (width() - rowWidth) / 2.0 + offset;
    for (int i = 0; i < kDigits; ++i) {
        const int slot = layoutDirection() == Qt::RightToLeft ? kDigits - 1 - i : i;
        dots_[i]->move(qRound(start + slot * (look_.diameter + 2 * look_.gap) + look_.gap), 0);
    }
}

void PinDots::retranslate()
{
    setAccessibleName(l10nOf(this).t(QStringLiteral("PIN")));
    setAccessibleDescription(QStringLiteral("%1/%2").arg(filled_).arg(kDigits));
}

void PinDots::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        retranslate();
    if (event->type() == QEvent::LayoutDirectionChange)
        setOffset(offset_);
    QWidget::changeEvent(event);
}

}  // namespace tillora
