/*
 * Lays out self-painted keys in a grid of three columns and turns their clicks into the two
 * callbacks; the pad itself remembers no digits. An empty key text stands for backspace, and the
 * colours, the painting and the click handling all rest on that rule. The unscaled sizes stay in
 * metrics_, and setScale() starts from them each time, so repeated scaling neither adds up nor
 * gathers rounding errors.
 */
#include "ui/widgets/pin_pad.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGridLayout>
#include <QPainter>
#include <QVariantAnimation>

#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/tinted_icon.h"

namespace tillora {

namespace {

// Colours of one key: its disc at rest, its disc fully pressed, and the digit or icon on top.
struct KeyColors {
    QColor rest;
    QColor pressed;
    QColor glyph;
};

QColor whiteAt(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(opacity);
    return c;
}

// Backspace has no visible disc until it is pressed. The dark style uses white at low opacity,
// which lets the page show through, while the light one takes theme colours.
KeyColors keyColors(bool dark, bool backspace)
{
    if (dark) {
        if (backspace)
            return {Qt::transparent, whiteAt(0.16), whiteAt(0.70)};
        return {whiteAt(0.08), whiteAt(0.22), Qt::white};
    }
    const QColor key = colors::color(colors::surfaceContainer);
    const QColor darker = colors::color(colors::outlineVariant);
    if (backspace)
        return {Qt::transparent, darker, colors::color(colors::muted)};
    return {key, darker, colors::color(colors::ink)};
}

// Works like whiteAt() values need it to: halfway between opacity 0.08 and 0.22 is 0.15.
QColor blend(const QColor& a, const QColor& b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// One round key; a digit or, with an empty text, backspace.
class PinKey : public QAbstractButton {
public:
    PinKey(const QString& digit, bool dark, QSize size, int glyphSize, QWidget* parent)
        : QAbstractButton(parent),
          colors_(keyColors(dark, digit.isEmpty())),
          size_(size),
          glyphSize_(glyphSize),
          animation_(new QVariantAnimation(this))
    {
        setText(digit);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedSize(size);
        animation_->setDuration(60);
        // press_ runs from 0 (at rest) to 1 (pressed) and sets how far the disc's colour has
        // moved.
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            press_ = value.toDouble();
            update();
        });
        // Qt also sends released when the pointer is dragged off a held key, so the disc fades
        // back even though no click follows.
        connect(this, &QAbstractButton::pressed, this, [this] { animateTo(1.0); });
        connect(this, &QAbstractButton::released, this, [this] { animateTo(0.0); });
    }

    QSize sizeHint() const override { return size_; }

    void setMetrics(QSize size, int glyphSize)
    {
        // size_ answers sizeHint() and has to match the fixed size.
        size_ = size;
        glyphSize_ = glyphSize;
        setFixedSize(size);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(blend(colors_.rest, colors_.pressed, press_));
        // The ellipse fills the whole key, so a key of 74 by 64 is wider than it is high.
        painter.drawEllipse(QRectF(rect()));
        if (text().isEmpty()) {
            QPixmap glyph =
                tintedIcon(assetIcon(QStringLiteral("backspace")), glyphSize_, colors_.glyph, devicePixelRatioF());
            // Backspace points against the reading direction.
            if (layoutDirection() == Qt::RightToLeft) {
                glyph = QPixmap::fromImage(glyph.toImage().mirrored(true, false));
                // The pixmap needs the screen's ratio to draw at glyphSize_; at a ratio of 2 it
                // would otherwise come out twice as large.
                glyph.setDevicePixelRatio(devicePixelRatioF());
            }
            // Centres the icon: 24 pixels in a key of 74 by 64 start at (25, 20).
            painter.drawPixmap((width() - glyphSize_) / 2, (height() - glyphSize_) / 2, glyph);
            return;
        }
        painter.setPen(colors_.glyph);
        painter.setFont(TilloraType::brand(glyphSize_, {.weight = 600}).font(font()));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    void animateTo(double target)
    {
        // A quick tap can end before the 60 ms are over; starting from press_ lets the disc fade
        // back from the shade it had reached.
        animation_->stop();
        animation_->setStartValue(press_);
        animation_->setEndValue(target);
        animation_->start();
    }

    KeyColors colors_;
    QSize size_;
    int glyphSize_;
    double press_ = 0.0;
    QVariantAnimation* animation_;
};

}  // namespace

PinPad::PinPad(std::function<void(const QString&)> onDigit, std::function<void()> onBackspace, bool dark,
    int keyWidth, int keyHeight, int horizontalGap, int verticalGap, int glyphSize, QWidget* parent)
    : QWidget(parent), dark_(dark), metrics_{keyWidth, keyHeight, horizontalGap, verticalGap, glyphSize}
{
    setObjectName(QStringLiteral("pin_pad"));
    setFocusPolicy(Qt::NoFocus);
    auto* grid = new QGridLayout(this);
    // Each key has one gap on every side, so the edge gets one and neighbours are two apart. In
    // the dialog pad that is 6 at the edge and 12 between keys, 3 × 74 + 6 × 6 = 258 pixels
    // across.
    grid->setContentsMargins(horizontalGap, verticalGap, horizontalGap, verticalGap);
    grid->setHorizontalSpacing(2 * horizontalGap);
    grid->setVerticalSpacing(2 * verticalGap);
    // The pad keeps to the size the grid asks for, so setScale() needs no resize of its own.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    const QSize keySize(keyWidth, keyHeight);
    const auto addKey = [&](const QString& digit, int row, int column) {
        auto* key = new PinKey(digit, dark, keySize, glyphSize, this);
        if (digit.isEmpty()) {
            key->setObjectName(QStringLiteral("pin_key_backspace"));
            // Has to be set before retranslate(), which uses the pointer without a check.
            backspace_ = key;
            connect(key, &QAbstractButton::clicked, this, [onBackspace] {
                if (onBackspace)
                    onBackspace();
            });
        } else {
            key->setObjectName(QStringLiteral("pin_key_") + digit);
            key->setAccessibleName(digit);
            // Each key holds its own copy of the callback and of its digit; an empty callback
            // makes the click do nothing.
            connect(key, &QAbstractButton::clicked, this, [onDigit, digit] {
                if (onDigit)
                    onDigit(digit);
            });
        }
        grid->addWidget(key, row, column);
    };
    // 5 goes to row 1, column 1, and 7 to row 2, column 0.
    for (int n = 1; n <= 9; ++n)
        addKey(QString::number(n), (n - 1) / 3, (n - 1) % 3);
    // setScale() looks this spacer up by its cell, so the two positions have to agree.
    grid->addItem(new QSpacerItem(keyWidth, keyHeight, QSizePolicy::Fixed, QSizePolicy::Fixed), 3, 0);
    addKey(QStringLiteral("0"), 3, 1);
    addKey(QString(), 3, 2);
    retranslate();
}

void PinPad::setScale(double scale)
{
    // No size drops below 1. At half scale a dialog key of 74 by 64 becomes 37 by 32.
    const auto scaled = [scale](int value) { return qMax(1, qRound(value * scale)); };
    auto* grid = static_cast<QGridLayout*>(layout());
    grid->setContentsMargins(scaled(metrics_.horizontalGap), scaled(metrics_.verticalGap),
        scaled(metrics_.horizontalGap), scaled(metrics_.verticalGap));
    // Gaps are rounded before they are doubled, which keeps the spacing at exactly twice the
    // margin: 5 at half scale gives 3 and 6.
    grid->setHorizontalSpacing(2 * scaled(metrics_.horizontalGap));
    grid->setVerticalSpacing(2 * scaled(metrics_.verticalGap));
    const QSize keySize(scaled(metrics_.keyWidth), scaled(metrics_.keyHeight));
    // Every button of the pad is one of its keys.
    for (auto* key : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        static_cast<PinKey*>(key)->setMetrics(keySize, scaled(metrics_.glyphSize));
    if (auto* spacer = grid->itemAtPosition(3, 0); spacer && spacer->spacerItem())
        spacer->spacerItem()->changeSize(keySize.width(), keySize.height(), QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Changing a spacer's size does not tell the layout, so the grid has to be made to measure
    // again.
    grid->invalidate();
}

void PinPad::changeEvent(QEvent* event)
{
    // A pad built without a parent looks its label up again once it is placed under one.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::ParentChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Only backspace needs this, since the digit keys are named by their digits.
void PinPad::retranslate()
{
    backspace_->setAccessibleName(l10nOf(this).t(QStringLiteral("Delete last digit")));
}

PinPad* PinPad::forLockScreen(std::function<void(const QString&)> onDigit, std::function<void()> onBackspace,
    QWidget* parent)
{
    // Keys of 86 by 86 with gaps of 9 make a pad of 312 by 416 pixels.
    return new PinPad(std::move(onDigit), std::move(onBackspace), true, 86, 86, 9, 9, 28, parent);
}

PinPad* PinPad::forDialog(std::function<void(const QString&)> onDigit, std::function<void()> onBackspace,
    QWidget* parent)
{
    // Keys of 74 by 64 with gaps of 6 and 5 make a pad of 258 by 296 pixels.
    return new PinPad(std::move(onDigit), std::move(onBackspace), false, 74, 64, 6, 5, 24, parent);
}

}  // namespace tillora
