/*
 * Shows a welcome page with promotion slides that take turns while no order is on display. The
 * provider's callback replaces the list of slides and a timer advances a counter; both end in
 * showSlide, which picks a slide by the counter and cross-fades to a new card. The id of the shown
 * slide is remembered so that repeated calls for the same slide do not start another fade. A
 * locale change forgets that id to force a new card.
 */
#include "ui/screens/customer_display_idle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <QScrollArea>
#include <QVBoxLayout>

#include "data/pos/customer_display_feed.h"
#include "ui/localization.h"
#include "ui/screens/customer_display_powered_by.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/cached_photo.h"
#include "ui/widgets/cross_fade.h"
#include "ui/widgets/tween.h"

namespace tillora {

namespace {

constexpr int kMaxWidth = 560;
constexpr int kCardWidth = 420;
constexpr int kPictureHeight = 190;

}  // namespace

// Builds a fixed picture of one slide; a change of slide or language is shown by making another
// card. Slides without a thumbnail or a price get no widget for it, so no gap is left.
CustomerDisplaySlideCard::CustomerDisplaySlideCard(const SlideView& slide, QWidget* parent)
    : QWidget(parent), slide_(slide)
{
    setObjectName(QStringLiteral("cd_slide"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("cd_slide_card"));
    card->setFixedWidth(kCardWidth);
    card->setStyleSheet(QStringLiteral("QFrame#cd_slide_card { background: %1; border: 1px solid %2; border-radius: 20px; }")
                            .arg(colors::color(colors::white).name(), colors::color(colors::outlineVariant).name()));
    outer->addStretch(1);
    outer->addWidget(card);
    outer->addStretch(1);
    auto* layout = new QVBoxLayout(card);
    // The margin of 1 keeps the content off the card's border. The picture is therefore 418 wide
    // (420 - 2), and its corner radius is 19, one less than the card's 20.
    layout->setContentsMargins(1, 1, 1, 18);
    layout->setSpacing(10);
    if (!slide_.thumbnail.isEmpty()) {
        auto* picture = new CachedPhoto(slide_.thumbnail, new QWidget);
        picture->setObjectName(QStringLiteral("cd_slide_picture"));
        picture->setFixedSize(kCardWidth - 2, kPictureHeight);
        // The card's rounded top corners cut the picture too.
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(0, 0, kCardWidth - 2, kPictureHeight), 19, 19);
        // Adding the lower half as a plain rectangle squares the bottom corners again: from y 95,
        // 95 high. Taking the height minus its half, not the half twice, covers the last row when
        // the height is odd.
        picture->setMask(QRegion(rounded.toFillPolygon().toPolygon()) +
                         QRegion(0, kPictureHeight / 2, kCardWidth - 2, kPictureHeight - kPictureHeight / 2));
        // A picture that does not load leaves no empty box behind.
        connect(picture, &CachedPhoto::settled, picture, [picture] {
            if (picture->source() == CachedPhoto::Source::placeholder)
                picture->hide();
        });
        // The photo may have settled inside its constructor, before the connection above existed,
        // so that case is checked by hand.
        if (!picture->isLoading() && picture->source() == CachedPhoto::Source::placeholder)
            picture->hide();
        layout->addWidget(picture);
    }
    auto* name = new QLabel(slide_.name);
    name->setObjectName(QStringLiteral("cd_slide_name"));
    name->setWordWrap(true);
    name->setAlignment(Qt::AlignCenter);
    TilloraType::brand(20, {.color = colors::color(colors::ink), .weight = 600}).applyTo(name);
    layout->addWidget(name);
    if (!slide_.price.isEmpty()) {
        auto* price = new QLabel(slide_.price);
        price->setObjectName(QStringLiteral("cd_slide_price"));
        price->setAlignment(Qt::AlignCenter);
        keepLeftToRight(price);
        TilloraType::brand(18, {.color = colors::color(colors::primary), .weight = 700}).applyTo(price);
        layout->addWidget(price);
    }
}

CustomerDisplayIdle::CustomerDisplayIdle(state::Container& container, const QString& cartToken, QWidget* parent)
    : QWidget(parent), welcome_(new QLabel), hint_(new QLabel), slide_(new CrossFade)
{
    setObjectName(QStringLiteral("cd_idle"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* page = new QWidget;
    scroll->setWidget(page);
    auto* across = new QHBoxLayout(page);
    across->setContentsMargins(24, 24, 24, 24);
    across->addStretch(1);
    auto* column = new QWidget;
    column->setMaximumWidth(kMaxWidth);
    // The column has ten parts of the width against one on each side, up to 560; beyond that the
    // extra space falls beside it.
    across->addWidget(column, 10);
    across->addStretch(1);
    auto* layout = new QVBoxLayout(column);
    layout->setSpacing(12);
    layout->addStretch(1);
    welcome_->setObjectName(QStringLiteral("cd_welcome"));
    welcome_->setAlignment(Qt::AlignCenter);
    TilloraType::brand(40, {.color = colors::color(colors::ink), .weight = 600}).applyTo(welcome_);
    layout->addWidget(welcome_);
    hint_->setObjectName(QStringLiteral("cd_welcome_hint"));
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 18}).applyTo(hint_);
    layout->addWidget(hint_);
    layout->addSpacing(20);
    slide_->setObjectName(QStringLiteral("cd_slides"));
    layout->addWidget(slide_);
    layout->addSpacing(20);
    layout->addWidget(new CustomerDisplayPoweredBy);
    layout->addStretch(1);
    retranslate();

    // While there is no value, for example during loading, the list is emptied and the slide area
    // hides. Otherwise the slides are copied, so the rotation does not depend on the provider's
    // value staying alive.
    promotions_ = container.listen(
        customerDisplayPromotionsProvider(cartToken),
        [this](const auto*, const state::AsyncValue<std::vector<Json>>& value) {
            const std::vector<Json>* slides = value.valueOrNull();
            slides_ = slides ? *slides : std::vector<Json>{};
            showSlide();
        },
        true);
    // Whether or not there are slides: the counter only picks among them.
    rotation_.start(
        kSlideTime,
        [this] {
            ++counter_;
            showSlide();
        },
        true);
}

std::optional<QString> CustomerDisplayIdle::shownSlide() const
{
    return shownId_;
}

void CustomerDisplayIdle::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        retranslate();
        // The slide's name follows the language too.
        shownId_.reset();
        // With the id cleared, the early return for an unchanged slide does not apply, and the
        // card is built again with the new language.
        showSlide();
    }
}

void CustomerDisplayIdle::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    welcome_->setText(l10n.t(QStringLiteral("Welcome")));
    hint_->setText(l10n.t(QStringLiteral("Your order will appear here")));
}

// Brings the slide area in line with slides_ and counter_, and may be called at any time, as often
// as needed.
void CustomerDisplayIdle::showSlide()
{
    if (slides_.empty()) {
        // An empty widget takes the place of the last card before the area hides, so that card
        // does not come back when slides return. The cleared id makes the next slide build a new
        // one.
        if (shownId_) {
            shownId_.reset();
            slide_->show(new QWidget, kSlideFade, Tween::easeOut(), Tween::easeIn());
        }
        slide_->setVisible(false);
        return;
    }
    // The counter only grows and is cut to the list here, so a change in the number of slides
    // needs no reset: counter 7 gives index 1 of 3 slides, and also index 1 of 2. The empty list
    // is handled above, as a remainder by zero is not allowed.
    const SlideView view = slideView(slides_[std::size_t(counter_) % slides_.size()], l10nOf(this).lang());
    slide_->setVisible(true);
    // The id alone decides whether a new card is made. With a single slide, each turn of the timer
    // ends here and the card stays still.
    if (shownId_ == view.id && slide_->current())
        return;
    shownId_ = view.id;
    slide_->show(new CustomerDisplaySlideCard(view), kSlideFade, Tween::easeOut(), Tween::easeIn());
}

}  // namespace tillora
