/*
 * Collects a four-digit PIN from an on-screen pad or the keyboard and unlocks the till when the
 * lock PIN notifier accepts it. Both inputs feed the same handlers, which append to or trim
 * digits_; the fourth digit starts verify() by itself, and refresh() copies digits_ and error_ to
 * the dots and the error line. A wrong PIN shakes the dots, shows the error and starts again from
 * no digits. Signing out needs no PIN. fitBlock() picks a scale on show and resize, and
 * retranslate() reapplies texts and fonts at that scale.
 */
#include "ui/screens/lock_screen.h"

#include <cmath>
#include <numbers>

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "data/app_lock.h"
#include "data/auth_identifier.h"
#include "data/branch_store.h"
#include "data/lock_pin.h"
#include "data/sync/auth_token.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/pin_dots.h"
#include "ui/widgets/pin_keyboard_listener.h"
#include "ui/widgets/pin_pad.h"
#include "ui/widgets/svg_image.h"
#include "ui/widgets/tinted_icon.h"

namespace tillora {

namespace {

// Both the limit on typed digits and the count that starts a check.
constexpr int kPinLength = 4;
const QColor kLightRed(0xFF, 0x8A, 0x8A);

QColor whiteAt(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(opacity);
    return c;
}

}  // namespace

LockScreen::LockScreen(state::Container& container, OverlayHost& overlays, QWidget* parent)
    : QWidget(parent), container_(container)
{
    Q_UNUSED(overlays);
    setObjectName(QStringLiteral("lock_screen"));
    setAutoFillBackground(true);
    QPalette page = palette();
    page.setColor(QPalette::Window, colors::color(colors::ink));
    setPalette(page);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 20);
    column->addStretch(1);

    block_ = new QWidget;
    block_->setObjectName(QStringLiteral("lock_block"));
    auto* blockLayout = new QVBoxLayout(block_);
    blockLayout->setContentsMargins(0, 0, 0, 0);
    blockLayout->setSpacing(0);
    logo_ = new SvgImage(72);
    logo_->showAsset(QStringLiteral("logo-dark.svg"));
    blockLayout->addWidget(logo_, 0, Qt::AlignHCenter);
    blockLayout->addSpacing(14);
    wordmark_ = new QLabel;
    wordmark_->setObjectName(QStringLiteral("lock_wordmark"));
    wordmark_->setLayoutDirection(Qt::LeftToRight);
    wordmark_->setAlignment(Qt::AlignCenter);
    wordmark_->setTextFormat(Qt::RichText);
    blockLayout->addWidget(wordmark_);
    blockLayout->addSpacing(22);

    auto* lockedRow = new QHBoxLayout;
    lockedRow->setSpacing(10);
    lockedRow->addStretch(1);
    lockIcon_ = new QLabel;
    locked_ = new QLabel;
    locked_->setObjectName(QStringLiteral("lock_title"));
    lockedRow->addWidget(lockIcon_);
    lockedRow->addWidget(locked_);
    lockedRow->addStretch(1);
    blockLayout->addLayout(lockedRow);
    blockLayout->addSpacing(8);
    prompt_ = new QLabel;
    prompt_->setObjectName(QStringLiteral("lock_prompt"));
    prompt_->setAlignment(Qt::AlignCenter);
    blockLayout->addWidget(prompt_);
    blockLayout->addSpacing(24);

    dots_ = new PinDots(PinDots::lockScreen());
    blockLayout->addWidget(dots_, 0, Qt::AlignHCenter);
    blockLayout->addSpacing(8);
    errorLine_ = new QLabel;
    errorLine_->setObjectName(QStringLiteral("lock_error"));
    errorLine_->setFixedHeight(28);
    errorLine_->setAlignment(Qt::AlignCenter);
    blockLayout->addWidget(errorLine_);
    blockLayout->addSpacing(8);

    pad_ = PinPad::forLockScreen([this](const QString& d) { onDigit(d); }, [this] { onBackspace(); });
    blockLayout->addWidget(pad_, 0, Qt::AlignHCenter);
    column->addWidget(block_, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Outside the scaled block, at the bottom.
    signOut_ = new QPushButton;
    signOut_->setObjectName(QStringLiteral("lock_sign_out"));
    signOut_->setProperty("variant", QStringLiteral("text"));
    signOut_->setCursor(Qt::PointingHandCursor);
    signOut_->setIcon(QIcon(tintedIcon(assetIcon(QStringLiteral("logout")), 18, whiteAt(0.8), 2.0)));
    signOut_->setIconSize(QSize(18, 18));
    signOut_->setStyleSheet(QStringLiteral(
        "QPushButton { color: rgba(255, 255, 255, 0.8); } QPushButton:hover { background: rgba(255, 255, 255, 0.08); }"));
    connect(signOut_, &QPushButton::clicked, this, &LockScreen::signOut);
    column->addWidget(signOut_, 0, Qt::AlignHCenter);

    // The listener wraps the body and calls the same handlers as the pad, so typed and tapped
    // digits can be mixed in one PIN. Unlike the pad, it also reports Enter.
    listener_ = new PinKeyboardListener([this](const QString& d) { onDigit(d); }, [this] { onBackspace(); },
        [this] { onEnter(); }, body);
    listener_->setObjectName(QStringLiteral("lock_keyboard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(listener_);
    // Comes last because it ends in refresh(), and the two write to the labels, the dots and the
    // sign-out button made above.
    retranslate();
}

void LockScreen::onDigit(const QString& digit)
{
    // A digit that arrives during a check, or after the fourth, is dropped, so digits_ cannot
    // change under verify().
    if (busy_ || digits_.size() >= kPinLength)
        return;
    digits_ += digit;
    error_.clear();
    refresh();
    if (digits_.size() == kPinLength)
        verify();
}

void LockScreen::onBackspace()
{
    if (digits_.isEmpty())
        return;
    digits_.chop(1);
    refresh();
}

void LockScreen::onEnter()
{
    // The fourth digit has already run verify(), and a wrong PIN empties digits_. Enter therefore
    // matters when four digits are still standing, as after a check that threw.
    if (digits_.size() == kPinLength)
        verify();
}

void LockScreen::verify()
{
    if (busy_)
        return;
    busy_ = true;
    bool right = false;
    // If the check throws, busy_ must be cleared first: left set, it would make onDigit() and
    // verify() return at once from then on. digits_ is kept, so Enter can try the same PIN again.
    try {
        right = container_.notifier(lockPinProvider)->verify(digits_);
    } catch (...) {
        busy_ = false;
        throw;
    }
    if (right) {
        // The root leaves the lock screen as soon as the till is unlocked.
        QPointer<LockScreen> self(this);
        container_.notifier(appLockedProvider)->unlock();
        // unlock() may have destroyed this screen, so the member is written only if the pointer
        // still holds.
        if (self)
            busy_ = false;
        return;
    }
    // No haptic engine on a desktop till: the shake and the message say it.
    if (!shake_) {
        shake_ = new QVariantAnimation(this);
        shake_->setDuration(260);
        shake_->setStartValue(0.0);
        shake_->setEndValue(1.0);
        connect(shake_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            const double v = value.toDouble();
            // Three half swings that die away: at v = 1/6 the offset is 7 * 5/6, about 5.8, at v =
            // 1/2 it is -3.5, at v = 5/6 about 1.2. The factor (1 - v) brings the dots back to
            // exactly 0 at the end.
            dots_->setOffset(std::sin(3 * std::numbers::pi * v) * 7 * (1 - v));
        });
    }
    // start() does nothing on a running animation, so a second wrong PIN within 260 ms needs the
    // stop to shake from the beginning.
    shake_->stop();
    shake_->start();
    error_ = l10nOf(this).t(QStringLiteral("Incorrect PIN"));
    digits_.clear();
    refresh();
    // Sent after refresh(), so that assistive technology reads the new text of the error line and
    // not the old one.
    QAccessibleEvent announce(errorLine_, QAccessible::Alert);
    QAccessible::updateAccessibility(&announce);
    busy_ = false;
}

bool LockScreen::isShaking() const
{
    // shake_ is null until the first wrong PIN, which counts as not shaking.
    return shake_ && shake_->state() == QAbstractAnimation::Running;
}

void LockScreen::signOut()
{
    container_.notifier(appLockedProvider)->unlock();
    container_.notifier(selectedBranchProvider)->clear();
    container_.notifier(authTokenProvider)->clear();
    container_.notifier(authIdentifierProvider)->clear();
}

void LockScreen::refresh()
{
    dots_->setFilled(digits_.size());
    dots_->setError(!error_.isEmpty());
    errorLine_->setText(error_);
}

void LockScreen::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    const double s = scale_;
    wordmark_->setText(QStringLiteral("<span style=\"font-weight:700;\">Tilo</span><span style=\"font-weight:400;\">POS</span>"));
    TilloraType::brand(22 * s, {.color = Qt::white}).applyTo(wordmark_);
    lockIcon_->setPixmap(tintedIcon(assetIcon(QStringLiteral("lock")), qRound(26 * s), Qt::white, 2.0));
    locked_->setText(l10n.t(QStringLiteral("Locked")));
    TilloraType::brand(26 * s, {.color = Qt::white, .weight = 600}).applyTo(locked_);
    prompt_->setText(l10n.t(QStringLiteral("Enter your PIN to unlock")));
    TilloraType::text({.color = whiteAt(0.7), .size = 15 * s}).applyTo(prompt_);
    TilloraType::text({.color = kLightRed, .size = 14, .weight = 600}).applyTo(errorLine_);
    signOut_->setText(l10n.t(QStringLiteral("Sign out")));
    // The wrong PIN message is the one error this screen sets, so any text in error_ can be
    // replaced by that message in the current language.
    if (!error_.isEmpty())
        error_ = l10n.t(QStringLiteral("Incorrect PIN"));
    refresh();
}

void LockScreen::fitBlock()
{
    // Measure at full size, then shrink the whole block when the window is too small.
    const double before = scale_;
    // The size hints are those of the present scale; dividing by it estimates the full size, so
    // the result does not shrink further with each call.
    const QSize natural(pad_->sizeHint().width() / before, (block_->sizeHint().height()) / before);
    const int roomHeight = height() - signOut_->sizeHint().height() - 36 - 32;
    const int roomWidth = width() - 32;
    // The tighter direction decides, and the block never grows past full size. A block 700 high
    // and 300 wide with room for 560 by 400 gives min(1.0, 0.8, 1.33) = 0.8.
    double fit = 1.0;
    if (natural.height() > 0)
        fit = std::min({1.0, double(roomHeight) / natural.height(), double(roomWidth) / natural.width()});
    // The floor keeps the texts and keys from vanishing; in a window smaller than that the block
    // may not fit.
    fit = std::max(fit, 0.4);
    // Changes under 0.01 are mostly rounding in the hints and not worth applying the fonts and
    // redrawing the icons again.
    if (std::abs(fit - scale_) < 0.01)
        return;
    scale_ = fit;
    pad_->setScale(scale_);
    logo_->setImageHeight(qRound(72 * scale_));
    // The font sizes and the lock icon are computed from scale_ there, so the new scale reaches
    // them only through this call.
    retranslate();
}

void LockScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        retranslate();
    QWidget::changeEvent(event);
}

void LockScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    fitBlock();
}

void LockScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The texts and fonts come first because fitBlock() measures size hints that depend on them.
    retranslate();
    fitBlock();
}

}  // namespace tillora
