/*
 * Offers the interface languages as self-painted cards in a dialog that ends with the chosen code.
 * rebuild() makes a card for each entry of languageOptions() and marks the one that matches the
 * container's locale; a listener runs it again when that locale changes. A click reaches choose(),
 * which writes the locale before accepting, so the cards can be replaced while a click is still
 * being handled. Each card derives its target colours from its state and animates towards them
 * from what is on screen.
 */
#include "ui/widgets/language_dialog.h"

#include <algorithm>

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "data/l10n/language_code.h"
#include "data/locale_store.h"
#include "ui/widgets/dialog_close_button.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/tinted_icon.h"

namespace tillora {

namespace {

constexpr int kCardPadding = 14;
constexpr int kCardRadius = 14;
constexpr int kBadgeSize = 36;
constexpr int kRingSize = 20;
constexpr int kPillHeight = 24;
constexpr int kPillCheck = 14;

// The native and pill fonts serve both sizeHint() and paintEvent(), so the text is measured in the
// font it is drawn in.
QFont nativeFont(const QFont& base)
{
    return TilloraType::brand(16, {.weight = 500}).font(base);
}

QFont secondLineFont(const QFont& base)
{
    return TilloraType::text({.size = 12.5}).font(base);
}

QFont badgeFont(const QFont& base)
{
    return TilloraType::brand(13, {.weight = 600}).font(base);
}

QFont pillFont(const QFont& base)
{
    return TilloraType::brand(12, {.weight = 500}).font(base);
}

}  // namespace

const std::vector<LanguageOption>& languageOptions()
{
    // Each entry holds the badge text, the language code, the key for the translated name and the
    // native name. The native name is never translated, so it reads the same in whatever language
    // the interface is in. The table is built once, and references to its entries stay valid.
    static const std::vector<LanguageOption> options = {
        {QStringLiteral("EN"), QStringLiteral("en"), QStringLiteral("English"), QStringLiteral("English")},
        {QStringLiteral("ع"), QStringLiteral("ar"), QStringLiteral("Arabic"), QStringLiteral("العربية")},
    };
    return options;
}

// rebuild() and choose() both ask here, so the marked card and the test for a real change agree on
// the current language.
QString interfaceLanguageCode(state::Container& container)
{
    return currentLanguageCode(container.read(localeProvider));
}

// ---- LanguageCard ----

LanguageCard::LanguageCard(const LanguageOption& option, bool selected, QWidget* parent)
    : QAbstractButton(parent),
      option_(option),
      frameAnimation_(new QVariantAnimation(this)),
      pressAnimation_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("language_card_") + option.code);
    // Checkable so that screen readers hear the selection; only the owner changes it.
    setCheckable(true);
    setChecked(selected);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The shown colours start at their resting values, so the first paint needs no animation and
    // refreshLook() has something to mix from.
    shownBorder_ = borderColor();
    shownBackground_ = backgroundColor();

    frameAnimation_->setDuration(120);
    // This animation only supplies a fraction from 0 to 1; the colours it mixes are set anew by
    // each refreshLook(). The press animation gets its start and end values per run instead.
    frameAnimation_->setStartValue(0.0);
    frameAnimation_->setEndValue(1.0);
    pressAnimation_->setDuration(90);
    connect(pressAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        scale_ = value.toDouble();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { refreshLook(); });
    connect(this, &QAbstractButton::released, this, [this] { refreshLook(); });
    updateAccessibleName();
}

// Returns an empty string when the translated name equals the native one, so a card never shows
// "English" twice; painting and the accessible name both treat empty as no second line.
QString LanguageCard::secondLine() const
{
    const QString translated = l10nOf(this).t(option_.nameKey);
    return translated == option_.native ? QString() : translated;
}

// The first match wins: a selected card keeps the primary border when focused, and a focused one
// keeps the ink border under the mouse.
QColor LanguageCard::borderColor() const
{
    if (isSelected())
        return colors::color(colors::primary);
    if (hasFocus())
        return colors::color(colors::ink);
    if (hovered_ || isDown())
        return colors::color(colors::inversePrimary);
    return colors::color(colors::outlineVariant);
}

QColor LanguageCard::backgroundColor() const
{
    // Tested before plain selection, which would otherwise match first and hide the pressed look.
    if (isSelected() && isDown())
        return colors::withAlpha(colors::inversePrimary, 0.40);
    if (isSelected())
        return colors::color(colors::primaryContainer);
    if (isDown())
        return colors::color(colors::outlineVariant);
    if (hovered_)
        return colors::color(colors::surfaceContainer);
    return colors::color(colors::white);
}

QSize LanguageCard::sizeHint() const
{
    const QFontMetrics native(nativeFont(font()));
    const QFontMetrics pill(pillFont(font()));
    // Reserves room for the "Selected" pill even on a card that is not selected, so the selection
    // does not change the width. The final 20 is the pill's inner space of 10 on each side, as in
    // paintEvent().
    const int endMark = kPillCheck + 4 + pill.horizontalAdvance(l10nOf(this).t(QStringLiteral("Selected"))) + 20;
    const int width = kCardPadding * 2 + kBadgeSize + 12 + native.horizontalAdvance(option_.native) + 8 + endMark;
    return QSize(width, 64);
}

QSize LanguageCard::minimumSizeHint() const
{
    // Keeps 40 pixels for the name and a ring at the end: 28 + 36 + 12 + 40 + 8 + 20 = 144. Longer
    // names are elided when painted.
    return QSize(kCardPadding * 2 + kBadgeSize + 12 + 40 + 8 + kRingSize, 60);
}

// Starts a transition from the colours now on screen to those of the current state. Called again
// halfway, it continues from the mixed colour instead of jumping back.
void LanguageCard::refreshLook()
{
    const QColor fromBorder = shownBorder_;
    const QColor fromBackground = shownBackground_;
    const QColor toBorder = borderColor();
    const QColor toBackground = backgroundColor();
    frameAnimation_->stop();
    // Removes the handler of the previous run; otherwise the old and the new one would both write
    // the shown colours on each frame.
    frameAnimation_->disconnect(this);
    connect(frameAnimation_, &QVariantAnimation::valueChanged, this,
        [this, fromBorder, fromBackground, toBorder, toBackground](const QVariant& value) {
            const double t = value.toDouble();
            shownBorder_ = colors::mix(fromBorder, toBorder, t);
            shownBackground_ = colors::mix(fromBackground, toBackground, t);
            update();
        });
    frameAnimation_->start();

    const double targetScale = isDown() ? 0.985 : 1.0;
    // The scale is animated only when its target differs, so hover and focus changes leave it
    // alone. Pressed, a card 400 wide is drawn 6 pixels narrower.
    if (!qFuzzyCompare(scale_, targetScale)) {
        pressAnimation_->stop();
        // Starts from the present scale, so a quick release turns back smoothly from wherever the
        // press had got to.
        pressAnimation_->setStartValue(scale_);
        pressAnimation_->setEndValue(targetScale);
        pressAnimation_->start();
    }
}

// Builds one spoken line from the parts that apply, such as "English, Selected" for a selected
// card without a second line.
void LanguageCard::updateAccessibleName()
{
    QStringList parts{option_.native};
    if (const QString second = secondLine(); !second.isEmpty())
        parts << second;
    if (isSelected())
        parts << l10nOf(this).t(QStringLiteral("Selected"));
    setAccessibleName(parts.join(QStringLiteral(", ")));
}

void LanguageCard::enterEvent(QEnterEvent* event)
{
    // Set before refreshLook(), which chooses the colours from this flag.
    hovered_ = true;
    refreshLook();
    QAbstractButton::enterEvent(event);
}

void LanguageCard::leaveEvent(QEvent* event)
{
    hovered_ = false;
    refreshLook();
    QAbstractButton::leaveEvent(event);
}

void LanguageCard::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    refreshLook();
}

void LanguageCard::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    refreshLook();
}

void LanguageCard::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange) {
        updateAccessibleName();
        // The translated word in the pill is part of sizeHint(), so a new language can change the
        // width the card asks for.
        updateGeometry();
        update();
    }
    QAbstractButton::changeEvent(event);
}

void LanguageCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // Positions are laid out from the start edge and mirrored for Arabic.
    const auto place = [&](double x, double w) { return rtl ? width() - x - w : x; };

    const QPointF centre = QRectF(rect()).center();
    // Moving the centre to the origin and back makes the card shrink towards its middle instead of
    // its top left corner.
    painter.translate(centre);
    painter.scale(scale_, scale_);
    painter.translate(-centre);

    QPainterPath frame;
    // Inset by 1 because the 2 pixel pen straddles the path; without it the outer half would be
    // cut off at the widget's edge.
    frame.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kCardRadius, kCardRadius);
    painter.fillPath(frame, shownBackground_);
    painter.setPen(QPen(shownBorder_, 2));
    painter.drawPath(frame);

    const bool selected = isSelected();
    const double midY = height() / 2.0;

    // Badge.
    const QRectF badge(place(kCardPadding, kBadgeSize), midY - kBadgeSize / 2.0, kBadgeSize, kBadgeSize);
    QPainterPath badgePath;
    badgePath.addRoundedRect(badge, 8, 8);
    painter.fillPath(badgePath, selected ? colors::color(colors::primary) : colors::color(colors::surfaceContainer));
    painter.setFont(badgeFont(font()));
    painter.setPen(selected ? colors::color(colors::white) : colors::color(colors::muted));
    painter.drawText(badge, Qt::AlignCenter, option_.badge);

    // End mark: the selected pill or an empty ring.
    const AppLocalizations l10n = l10nOf(this);
    double endWidth = kRingSize;
    QString pillText;
    if (selected) {
        pillText = l10n.t(QStringLiteral("Selected"));
        // Padding, check, gap, text, padding: a text of 50 gives 10 + 14 + 4 + 50 + 10 = 88.
        endWidth = 10 + kPillCheck + 4 + QFontMetricsF(pillFont(font())).horizontalAdvance(pillText) + 10;
    }
    // Measured from the start edge like the other positions, and mirrored only by place(). In a
    // card 360 wide that pill starts at 360 - 14 - 88 = 258, and the ring of an unselected one at
    // 326.
    const double endStart = width() - kCardPadding - endWidth;
    if (selected) {
        const QRectF pill(place(endStart, endWidth), midY - kPillHeight / 2.0, endWidth, kPillHeight);
        QPainterPath pillPath;
        pillPath.addRoundedRect(pill, kPillHeight / 2.0, kPillHeight / 2.0);
        painter.fillPath(pillPath, colors::color(colors::primary));
        const double checkX = place(endStart + 10, kPillCheck);
        painter.drawPixmap(QPointF(checkX, midY - kPillCheck / 2.0),
            tintedIcon(assetIcon(QStringLiteral("check")), kPillCheck, colors::color(colors::white), devicePixelRatioF()));
        // Takes the fixed parts off again, which leaves the measured width of the text.
        const double textWidth = endWidth - 10 - kPillCheck - 4 - 10;
        const QRectF textRect(place(endStart + 10 + kPillCheck + 4, textWidth), pill.top(), textWidth + 1, pill.height());
        painter.setFont(pillFont(font()));
        painter.setPen(colors::color(colors::white));
        painter.drawText(textRect, Qt::AlignCenter, pillText);
    } else {
        painter.setPen(QPen(colors::color(colors::outline), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(QRectF(place(endStart, kRingSize), midY - kRingSize / 2.0, kRingSize, kRingSize)
                                .adjusted(1, 1, -1, -1));
    }

    // Names: the native one, and under it the translated one when it differs.
    const double namesStart = kCardPadding + kBadgeSize + 12;
    // The names get what lies between badge and end mark, less a gap of 8: with the pill at 258
    // that is 258 - 8 - 76 = 174. The floor of 0 covers a card too narrow for any name.
    const double namesWidth = qMax(0.0, endStart - 8 - namesStart);
    const QString second = secondLine();
    const QFont native = nativeFont(font());
    const QFont small = secondLineFont(font());
    const double nativeHeight = QFontMetricsF(native).height();
    const double smallHeight = second.isEmpty() ? 0 : QFontMetricsF(small).height();
    // Centres the two lines as one block: heights of 20 and 16 in a card of 64 start at 32 - 18 =
    // 14. Without a second line the native name is centred alone.
    double top = midY - (nativeHeight + smallHeight) / 2.0;
    // AlignAbsolute is needed because the side is already chosen from rtl; without it Qt would
    // swap left and right again for a right-to-left text direction.
    QTextOption option(Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(layoutDirection());
    painter.setFont(native);
    painter.setPen(colors::color(colors::ink));
    painter.drawText(QRectF(place(namesStart, namesWidth), top, namesWidth, nativeHeight),
        QFontMetrics(native).elidedText(option_.native, Qt::ElideRight, int(namesWidth)), option);
    if (!second.isEmpty()) {
        top += nativeHeight;
        painter.setFont(small);
        painter.setPen(colors::color(colors::muted));
        painter.drawText(QRectF(place(namesStart, namesWidth), top, namesWidth, smallHeight),
            QFontMetrics(small).elidedText(second, Qt::ElideRight, int(namesWidth)), option);
    }
}

// ---- LanguageDialog ----

LanguageDialog::LanguageDialog(state::Container& container, QWidget* parent)
    : Overlay<QString>(parent), container_(container)
{
    setObjectName(QStringLiteral("language_dialog"));
    setSurfaceColor(colors::color(colors::page));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 16, 12);
    layout->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* iconBox = new QLabel;
    iconBox->setFixedSize(32, 32);
    iconBox->setAlignment(Qt::AlignCenter);
    iconBox->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                               .arg(colors::color(colors::primaryContainer).name()));
    iconBox->setPixmap(tintedIcon(assetIcon(QStringLiteral("translate")), 18, colors::color(colors::primary),
        devicePixelRatioF()));
    header->addWidget(iconBox);
    title_ = new QLabel;
    title_->setObjectName(QStringLiteral("language_dialog_title"));
    TilloraType::brand(18, {.color = colors::color(colors::ink), .weight = 600}).applyTo(title_);
    header->addWidget(title_, 1);
    auto* close = makeDialogCloseButton(*this, QStringLiteral("language_dialog_close"));
    closeButton_ = close;
    header->addWidget(close);
    layout->addLayout(header);

    layout->addSpacing(12);
    cardsLayout_ = new QVBoxLayout;
    cardsLayout_->setSpacing(8);
    cardsLayout_->setContentsMargins(0, 0, 4, 0);
    layout->addLayout(cardsLayout_);
    layout->addSpacing(12);
    auto* divider = new QFrame;
    divider->setProperty("tilloraRole", QStringLiteral("divider"));
    divider->setFixedHeight(1);
    layout->addWidget(divider);
    layout->addSpacing(4);

    auto* footer = new QHBoxLayout;
    footer->addStretch();
    auto* cancel = new QPushButton;
    cancel->setObjectName(QStringLiteral("language_dialog_cancel"));
    cancel->setProperty("variant", QStringLiteral("text"));
    cancel->setProperty("tone", QStringLiteral("muted"));
    cancel->setCursor(Qt::PointingHandCursor);
    connect(cancel, &QPushButton::clicked, this, &OverlayPanel::dismiss);
    cancelButton_ = cancel;
    footer->addWidget(cancel);
    layout->addLayout(footer);

    // The cards follow the container's locale through this listener, while the title and the
    // buttons follow the widget's own LocaleChange event in changeEvent().
    localeSubscription_ = container_.listen(localeProvider, [this](const QString*, const QString&) {
        rebuild();
    });
    rebuild();
    // The title and the Cancel button were created without text, so the first texts are set here.
    retranslate();
}

// Returns only the cards that still exist, skipping entries whose pointer has become null.
std::vector<LanguageCard*> LanguageDialog::cards() const
{
    std::vector<LanguageCard*> live;
    for (const auto& card : cards_) {
        if (card)
            live.push_back(card);
    }
    return live;
}

void LanguageDialog::rebuild()
{
    // A card may be rebuilt from inside its own click (choosing changes the
    // language): let the old ones go on the next turn.
    for (const auto& card : cards_) {
        if (card) {
            // Leaves the layout and is hidden at once, so the old card takes no space beside the
            // new ones while it waits to be deleted.
            cardsLayout_->removeWidget(card);
            card->hide();
            card->deleteLater();
        }
    }
    cards_.clear();
    const QString current = interfaceLanguageCode(container_);
    // Stays null when the current code matches no option, and then the tab order is left as it is.
    LanguageCard* selected = nullptr;
    for (const LanguageOption& option : languageOptions()) {
        auto* card = new LanguageCard(option, option.code == current, this);
        // The handler keeps its own copy of the code.
        connect(card, &QAbstractButton::clicked, this, [this, code = option.code] { choose(code); });
        cardsLayout_->addWidget(card);
        cards_.emplace_back(card);
        if (card->isSelected())
            selected = card;
    }
    // The selected card is the first to take the keyboard when the dialog opens.
    if (selected)
        QWidget::setTabOrder(this, selected);
}

void LanguageDialog::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    title_->setText(l10n.t(QStringLiteral("Language")));
    closeButton_->setToolTip(l10n.t(QStringLiteral("Close")));
    cancelButton_->setText(l10n.t(QStringLiteral("Cancel")));
    TilloraType::brand(14, {.weight = 600}).applyTo(cancelButton_);
}

// Ends the dialog with the code, also when the current language is picked again; the locale is
// then left untouched. Changing the locale can run rebuild() before accept() is reached. The code
// refers to the string held by the clicked card's handler, which stays alive because rebuild()
// only schedules the card's deletion.
void LanguageDialog::choose(const QString& code)
{
    if (code != interfaceLanguageCode(container_))
        container_.notifier(localeProvider)->setLanguage(code);
    accept(code);
}

QSize LanguageDialog::sizeHint() const
{
    const int available = parentWidget() ? parentWidget()->width() - 48 : 400;
    // A parent 360 wide gives 312, one of 300 gives 252 and is raised to 272, and one of 800 is
    // held at 400. Without a parent the width is 400.
    const int width = std::clamp(available, 272, 400);
    // The height is asked for at the clamped width, since a layout with wrapping content can need
    // more height when narrow.
    return QSize(width, layout()->hasHeightForWidth() ? layout()->heightForWidth(width) : layout()->sizeHint().height());
}

void LanguageDialog::paintEvent(QPaintEvent* event)
{
    // The base class paints first so that the outline lies on top of its surface.
    Overlay<QString>::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colors::color(colors::outlineVariant), 1));
    // The half-pixel inset centres the 1 pixel pen inside the widget, so the whole line is
    // visible.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
}

void LanguageDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        retranslate();
    Overlay<QString>::changeEvent(event);
}

// ---- opening ----

namespace {

// A coroutine that finishes with no value. showLanguageDialog() is a plain function that returns a
// task, so it needs a ready-made one for the case without a host.
QCoro::Task<std::optional<QString>> noChoice()
{
    co_return std::nullopt;
}

}  // namespace

QCoro::Task<std::optional<QString>> showLanguageDialog(state::Container& container, QWidget* context)
{
    OverlayHost* host = overlayHostFor(context);
    if (!host)
        return noChoice();
    // The host's task is returned as it is, and its result is the code passed to accept(), or
    // nothing when the close button or Cancel dismisses the dialog.
    return host->showDialog(new LanguageDialog(container), {.dismissible = false});
}

}  // namespace tillora
