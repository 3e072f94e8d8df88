/*
 * Draws an account as one pressable card, either a row or a tile, with an initial in a circle, the
 * identifier and a hint. It paints everything by hand in paintEvent() from the selected, hover and
 * scale state; the signals of the button base drive the press animation and the tap callback. The
 * optional remove button is a real child widget, placed by placeRemoveButton() whenever the size
 * or direction changes, and paintEvent() keeps room for it in the row form.
 */
#include "ui/widgets/account_card.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QToolButton>
#include <QVariantAnimation>

#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/tinted_icon.h"

namespace tillora {

namespace {

constexpr int kPadding = 14;
constexpr int kGap = 12;

// "maria" gives "M"; an empty identifier gives "?", so the circle is never blank.
QString initialOf(const QString& identifier)
{
    return identifier.isEmpty() ? QStringLiteral("?") : identifier.left(1).toUpper();
}

}  // namespace

// Both callbacks may be empty. Without onTap the card stays enabled but takes no focus, shows the
// arrow cursor and does not react to a press; without onRemove there is no remove button.
AccountCard::AccountCard(QString identifier, bool selected, std::function<void()> onTap,
    std::function<void()> onRemove, bool tile, QWidget* parent)
    : QAbstractButton(parent),
      identifier_(std::move(identifier)),
      selected_(selected),
      tile_(tile),
      onTap_(std::move(onTap)),
      press_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("account_card"));
    setText(identifier_);
    setAccessibleName(identifier_);
    setEnabled(true);
    setCursor(onTap_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setFocusPolicy(onTap_ ? Qt::StrongFocus : Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    press_->setDuration(90);
    connect(press_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        scale_ = v.toDouble();
        update();
    });
    // Starts from the current scale, not from a fixed one: a release while the card has shrunk
    // only to 0.99 grows from 0.99 back to 1.0 without a jump.
    const auto animateTo = [this](double target) {
        press_->stop();
        press_->setStartValue(scale_);
        press_->setEndValue(target);
        press_->start();
    };
    connect(this, &QAbstractButton::pressed, this, [this, animateTo] {
        if (onTap_)
            animateTo(0.98);
    });
    connect(this, &QAbstractButton::released, this, [animateTo] { animateTo(1.0); });
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onTap_)
            onTap_();
    });
    // The callback lives on only in the connection's copy; afterwards the existence of remove_ is
    // what tells the other methods that the account can be removed.
    if (onRemove) {
        remove_ = new QToolButton(this);
        remove_->setObjectName(QStringLiteral("account_remove"));
        remove_->setAutoRaise(true);
        remove_->setCursor(Qt::PointingHandCursor);
        remove_->setIcon(QIcon(tintedIcon(assetIcon(QStringLiteral("person-remove")), 20, colors::color(colors::muted), 2.0)));
        remove_->setIconSize(QSize(20, 20));
        remove_->setFixedSize(36, 36);
        connect(remove_, &QToolButton::clicked, this, [onRemove] { onRemove(); });
    }
    retranslate();
}

// Looked up at each call rather than stored, so a repaint is enough to show it in a new language.
QString AccountCard::hint() const
{
    return onTap_ ? l10nOf(this).t(QStringLiteral("Tap to enter PIN")) : QString();
}

QSize AccountCard::sizeHint() const
{
    return tile_ ? QSize(160, 150) : QSize(320, 76);
}

QSize AccountCard::minimumSizeHint() const
{
    return tile_ ? QSize(120, 150) : QSize(200, 76);
}

void AccountCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    // Moving the origin to the centre and back makes the card shrink towards its middle instead of
    // its top left corner.
    painter.translate(centre);
    painter.scale(scale_, scale_);
    painter.translate(-centre);

    const bool lit = hovered_ && onTap_;
    QColor border = colors::color(colors::outlineVariant);
    double borderWidth = 1;
    QColor background = colors::color(colors::white);
    if (selected_) {
        border = colors::color(colors::primary);
        borderWidth = 2;
        background = colors::color(colors::primaryContainer);
    } else if (lit) {
        border = colors::color(colors::primary);
        border.setAlphaF(0.6);
        background = colors::color(colors::surfaceContainer);
    }
    // A pen is centred on its path, so half its width would fall outside the widget. The 2-pixel
    // border of a selected card is therefore drawn 1 pixel further in.
    const double inset = borderWidth / 2;
    painter.setPen(QPen(border, borderWidth));
    painter.setBrush(background);
    painter.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 16, 16);

    const int size = avatarSize();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // 36 + 4 = 40 pixels, used by the row only; in a tile the texts sit below the circle.
    const int removeRoom = remove_ ? remove_->width() + 4 : 0;
    QRect avatar;
    QRect texts;
    Qt::Alignment textAlign;
    if (tile_) {
        avatar = QRect((width() - size) / 2, kPadding + 8, size, size);
        texts = QRect(kPadding, avatar.bottom() + 10, width() - 2 * kPadding, height() - avatar.bottom() - 10 - kPadding);
        textAlign = Qt::AlignHCenter | Qt::AlignTop;
    } else {
        const int x = rtl ? width() - kPadding - size : kPadding;
        avatar = QRect(x, (height() - size) / 2, size, size);
        // In a row 320 wide with a remove button, 320 - 28 - 12 - 40 leaves 240 less the circle
        // for the texts. They end at 266 in left-to-right layout, 8 pixels before the button at
        // 274.
        const int textWidth = width() - 2 * kPadding - size - kGap - removeRoom;
        // QRect::right() is the last pixel inside, hence the + 1. In right-to-left layout the
        // texts start after the room for the button instead.
        const int textX = rtl ? kPadding + removeRoom : avatar.right() + 1 + kGap;
        texts = QRect(textX, kPadding, textWidth, height() - 2 * kPadding);
        textAlign = (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    }

    painter.setPen(Qt::NoPen);
    painter.setBrush(colors::color(selected_ ? colors::primary : colors::primaryContainer));
    painter.drawEllipse(avatar);
    painter.setPen(colors::color(selected_ ? colors::white : colors::primary));
    painter.setFont(TilloraType::brand(size * 0.42, {.weight = 600}).font(font()));
    painter.drawText(avatar, Qt::AlignCenter, initialOf(identifier_));

    const QFont nameFont = TilloraType::text({.size = 15, .weight = 600}).font(font());
    const QFont hintFont = TilloraType::text({.size = 12}).font(font());
    const QFontMetrics nameMetrics(nameFont);
    const QFontMetrics hintMetrics(hintFont);
    const QString hintText = hint();
    // With no hint the block is the name alone, so a row centres it without a gap below.
    const int block = nameMetrics.height() + (hintText.isEmpty() ? 0 : 2 + hintMetrics.height());
    int y = texts.top();
    if (textAlign & Qt::AlignVCenter)
        y = texts.top() + (texts.height() - block) / 2;
    // Only the horizontal part is kept, because y already holds the vertical placement.
    const Qt::Alignment across = textAlign & Qt::AlignHorizontal_Mask;
    painter.setFont(nameFont);
    painter.setPen(colors::color(colors::ink));
    painter.drawText(QRect(texts.left(), y, texts.width(), nameMetrics.height()), across | Qt::AlignVCenter,
        nameMetrics.elidedText(identifier_, Qt::ElideRight, texts.width()));
    if (!hintText.isEmpty()) {
        painter.setFont(hintFont);
        painter.setPen(colors::color(colors::muted));
        painter.drawText(QRect(texts.left(), y + nameMetrics.height() + 2, texts.width(), hintMetrics.height()),
            across | Qt::AlignVCenter, hintMetrics.elidedText(hintText, Qt::ElideRight, texts.width()));
    }
}

// Mirrors by hand, as no layout manages the button. A row 320 by 76 puts it at x = 320 - 10 - 36 =
// 274 and y = 20, or at x = 10 in right-to-left layout.
void AccountCard::placeRemoveButton()
{
    if (!remove_)
        return;
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int y = tile_ ? 6 : (height() - remove_->height()) / 2;
    const int inset = tile_ ? 6 : kPadding - 4;
    remove_->move(rtl ? inset : width() - inset - remove_->width(), y);
}

void AccountCard::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AccountCard::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AccountCard::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeRemoveButton();
}

void AccountCard::changeEvent(QEvent* event)
{
    // A new parent is handled like a language change, since the translations are looked up through
    // this widget.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::ParentChange)
        retranslate();
    if (event->type() == QEvent::LayoutDirectionChange)
        placeRemoveButton();
    QAbstractButton::changeEvent(event);
}

// Also fixes the height, so the constructor relies on this call for it; the hint follows through
// the repaint.
void AccountCard::retranslate()
{
    if (remove_)
        remove_->setToolTip(l10nOf(this).t(QStringLiteral("Remove this account")));
    setFixedHeight(tile_ ? 150 : 76);
    update();
}

}  // namespace tillora
