/*
 * Builds a grid of twelve painted keys and turns clicks into three callbacks supplied by the
 * owner. The pad holds no typed digits itself: a digit key passes its own digit on, while the two
 * icon keys call their callbacks with nothing. The callbacks are called unchecked, so they must
 * not be empty. Key height and spacing are set in setCompact(), which the constructor calls last,
 * once the keys exist.
 */
#include "ui/widgets/pos_keypad.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QPainter>

#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/tinted_icon.h"

namespace tillora {

namespace {

// One key: a digit, or an icon ("backspace", "login") on the enter key.
class PosKey : public QAbstractButton {
public:
    PosKey(QString digit, QString icon, bool accent, QWidget* parent)
        : QAbstractButton(parent), icon_(std::move(icon)), accent_(accent)
    {
        setText(digit);
        // Typing on a real keyboard keeps going to the widget that had the focus before the click.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(60);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setKeyHeight(int height) { setFixedHeight(height); }
    QSize sizeHint() const override { return {64, height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor background = colors::color(accent_ ? colors::primary : colors::white);
        QColor glyph = colors::color(accent_ ? colors::white : colors::ink);
        QColor border = colors::color(colors::outlineVariant);
        // Disabled is tested first, so its grey colours replace both the accent and the pressed
        // look.
        if (!isEnabled()) {
            background = colors::color(colors::outlineVariant);
            glyph = colors::color(colors::unselectedControl);
        } else if (isDown()) {
            background = accent_ ? colors::color(colors::onPrimaryContainer) : colors::color(colors::surfaceContainer);
        }
        // An outline is drawn just for enabled white keys; accent and disabled keys are set off by
        // their fill.
        painter.setPen(accent_ || !isEnabled() ? Qt::NoPen : QPen(border, 1));
        painter.setBrush(background);
        // The half-pixel inset keeps the 1 px outline, which is centred on the path, inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        if (!icon_.isEmpty()) {
            // The pixel ratio is passed along so that the icon, 24 logical pixels wide, stays
            // sharp on scaled screens.
            const QPixmap pixmap = tintedIcon(assetIcon(icon_), 24, glyph, devicePixelRatioF());
            painter.drawPixmap((width() - 24) / 2, (height() - 24) / 2, pixmap);
            return;
        }
        painter.setPen(glyph);
        painter.setFont(TilloraType::brand(24, {.weight = 700}).font(font()));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    QString icon_;
    bool accent_;
};

}  // namespace

PosKeypad::PosKeypad(std::function<void(const QString&)> onDigit, std::function<void()> onBackspace,
    std::function<void()> onEnter, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pos_keypad"));
    // Telephone order reads the same in every language.
    setLayoutDirection(Qt::LeftToRight);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    for (int n = 1; n <= 9; ++n) {
        const QString digit = QString::number(n);
        auto* key = new PosKey(digit, {}, false, this);
        key->setObjectName(QStringLiteral("pos_key_") + digit);
        connect(key, &QAbstractButton::clicked, this, [onDigit, digit] { onDigit(digit); });
        // Counting from zero gives the cell: 6 becomes 5, so row 5 / 3 = 1 and column 5 % 3 = 2.
        grid->addWidget(key, (n - 1) / 3, (n - 1) % 3);
    }
    backspace_ = new PosKey({}, QStringLiteral("backspace"), false, this);
    backspace_->setObjectName(QStringLiteral("pos_key_backspace"));
    connect(backspace_, &QAbstractButton::clicked, this, [onBackspace] { onBackspace(); });
    grid->addWidget(backspace_, 3, 0);
    auto* zero = new PosKey(QStringLiteral("0"), {}, false, this);
    zero->setObjectName(QStringLiteral("pos_key_0"));
    connect(zero, &QAbstractButton::clicked, this, [onDigit] { onDigit(QStringLiteral("0")); });
    grid->addWidget(zero, 3, 1);
    enter_ = new PosKey({}, QStringLiteral("login"), true, this);
    enter_->setObjectName(QStringLiteral("pos_key_enter"));
    connect(enter_, &QAbstractButton::clicked, this, [onEnter] { onEnter(); });
    grid->addWidget(enter_, 3, 2);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    setCompact(false);
}

void PosKeypad::setEnterEnabled(bool enabled)
{
    enter_->setEnabled(enabled);
}

void PosKeypad::setCompact(bool compact)
{
    static_cast<QGridLayout*>(layout())->setSpacing(compact ? 8 : 10);
    // The cast relies on each button directly under the pad being a PosKey; another kind of button
    // added here would break it.
    for (auto* key : findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        static_cast<PosKey*>(key)->setKeyHeight(compact ? 56 : 60);
}

void PosKeypad::setTooltips(const QString& enter, const QString& backspace)
{
    enter_->setToolTip(enter);
    // The icon keys have no text, so a screen reader needs this name.
    enter_->setAccessibleName(enter);
    backspace_->setToolTip(backspace);
    backspace_->setAccessibleName(backspace);
}

}  // namespace tillora
