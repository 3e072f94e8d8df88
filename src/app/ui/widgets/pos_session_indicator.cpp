/*
 * Paints the register's session status as a rounded pill and opens the session sheet on a click.
 * While the widget is shown it listens to the status provider; each change runs refresh(), which
 * turns the status into label, tone, icon and tooltip and asks for a new layout and repaint.
 * sizeHint() and paintEvent() then work from those stored fields and share labelFont(), so the
 * measured and the drawn text agree.
 */
#include "ui/widgets/pos_session_indicator.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include "async/detached_task.h"
#include "ui/localization.h"
#include "ui/screens/pos_session_sheet.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

constexpr int kMarginX = 2;
constexpr int kPaddingX = 10;
constexpr int kPaddingY = 5;
constexpr int kIconSize = 16;
constexpr int kGap = 6;
constexpr int kTouchHeight = 44;

struct Look {
    const char* label;
    char16_t icon;
    TiloTone tone;
    const char* tooltip;
};

Look lookOf(PosSessionStatus status)
{
    switch (status) {
    case PosSessionStatus::offline:
        return {"Session", glyphs::cloudOff, TiloTone::neutral, "Session status unavailable offline"};
    case PosSessionStatus::open:
        return {"Session open", glyphs::lockOpen, TiloTone::success, "Session open"};
    case PosSessionStatus::closed:
        return {"Register closed", glyphs::lock, TiloTone::error, "Register closed"};
    // Both cases take the look below the switch, but for notLoaded the pill is not painted and has
    // no width.
    case PosSessionStatus::unanswered:
    case PosSessionStatus::notLoaded:
        break;
    }
    return {"Session", glyphs::helpOutline, TiloTone::neutral, "Could not reach the server — session status unknown"};
}

}  // namespace

PosSessionIndicator::PosSessionIndicator(state::Container& container, QWidget* parent)
    : QAbstractButton(parent), container_(container)
{
    setObjectName(QStringLiteral("pos_session_indicator"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // The sheet's task can outlive this button, so it gets a weak container and a QPointer
        // instead of plain references.
        runDetached(showPosSessionSheet(container_.weak(), QPointer<QWidget>(this)), QStringLiteral("pos-session-sheet"));
    });
}

// Watched only while shown: on the shell's other pages the register is
// neither loaded nor kept for the indicator's sake.
void PosSessionIndicator::showEvent(QShowEvent* event)
{
    const QPointer<PosSessionIndicator> self(this);
    statusWatch_ = container_.listen(
        posSessionStatusProvider,
        [self](const auto*, const PosSessionStatus&) {
            if (self)
                self->refresh();
        },
        false);
    // Must follow listen(): refresh() reads the provider just when the watch is active and
    // otherwise falls back to notLoaded.
    refresh();
    QAbstractButton::showEvent(event);
}

void PosSessionIndicator::hideEvent(QHideEvent* event)
{
    statusWatch_.close();
    QAbstractButton::hideEvent(event);
}

QFont PosSessionIndicator::labelFont() const
{
    return TilloraType::brand(12.5, {.weight = 500}).font(font());
}

void PosSessionIndicator::refresh()
{
    // A refresh while hidden, such as on a language change, must not read the provider, so the
    // status drops to notLoaded until the next show.
    status_ = statusWatch_.isActive() ? container_.read(posSessionStatusProvider) : PosSessionStatus::notLoaded;
    const AppLocalizations l10n = l10nOf(this);
    const Look look = lookOf(status_);
    label_ = l10n.t(QString::fromUtf8(look.label));
    tone_ = look.tone;
    icon_ = look.icon;
    setToolTip(l10n.t(QString::fromUtf8(look.tooltip)));
    setAccessibleName(label_);
    // The width depends on the label and falls to zero for notLoaded, so the layout has to ask
    // again.
    updateGeometry();
    update();
}

QSize PosSessionIndicator::sizeHint() const
{
    if (status_ == PosSessionStatus::notLoaded)
        return QSize(0, kTouchHeight);
    // A label 50 wide gives 16 + 6 + 50 = 72, and with 12 on both sides 96. Rounding up keeps a
    // fractional text width from being cut.
    const double width = kIconSize + kGap + QFontMetricsF(labelFont()).horizontalAdvance(label_);
    return QSize(qCeil(width) + (kPaddingX + kMarginX) * 2, kTouchHeight);
}

void PosSessionIndicator::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange)
        refresh();
    QAbstractButton::changeEvent(event);
}

void PosSessionIndicator::paintEvent(QPaintEvent*)
{
    if (status_ == PosSessionStatus::notLoaded)
        return;
    const TiloToneColors colors = toneColors(tone_);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Turns a distance from the leading edge into a left x. In a right-to-left pill 96 wide, the
    // icon at 12 with width 16 lands at 96 - 12 - 16 = 68.
    const auto place = [&](double x, double w) { return rtl ? width() - x - w : x; };
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont font = labelFont();
    const QFontMetricsF metrics(font);
    // The taller of icon and text line sets the height: with a line of 15 it is 16 + 10 = 26,
    // centred in the 44 high touch area.
    const double pillHeight = qMax<double>(kIconSize, metrics.height()) + kPaddingY * 2;
    const QRectF pill(kMarginX, (height() - pillHeight) / 2.0, width() - kMarginX * 2, pillHeight);
    QPainterPath path;
    path.addRoundedRect(pill, pillHeight / 2, pillHeight / 2);
    painter.fillPath(path, isDown() ? colors.background.darker(106) : colors.background);
    if (hasFocus()) {
        painter.setPen(QPen(colors.foreground, 1.5));
        painter.drawPath(path);
    }
    double x = kMarginX + kPaddingX;
    const QPixmap icon = glyphIcon(icon_, colors.foreground).pixmap(kIconSize, kIconSize);
    painter.drawPixmap(QPointF(place(x, kIconSize), height() / 2.0 - kIconSize / 2.0), icon);
    x += kIconSize + kGap;
    const double labelWidth = metrics.horizontalAdvance(label_);
    painter.setFont(font);
    painter.setPen(colors.foreground);
    painter.drawText(QRectF(place(x, labelWidth + 1), pill.top(), labelWidth + 1, pill.height()), Qt::AlignCenter,
                     label_);
}

}  // namespace tillora
