/*
 * Shows one card on which the cashier's text becomes a normalized code, a live preview of the host
 * it leads to, and finally a call to select() on the tenantSlugProvider notifier. The constructor
 * builds the widgets once, mostly without text; retranslate() fills in the wording and ends in
 * refresh(), which derives what is shown and enabled from the field, busy_ and error_. Code that
 * changes busy_ or error_ therefore has to call refresh() afterwards. Sizes are handled apart from
 * this by applyMetrics(), which runs on construction and on resize. Once a valid code is
 * submitted, busy_ stays true for the rest of the screen's life.
 */
#include "ui/screens/tenant_picker_screen.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

#include "data/tenant_store.h"
#include "ui/localization.h"
#include "ui/theme.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/boxed_notice.h"
#include "ui/widgets/centred_column.h"
#include "ui/widgets/language_toggle.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/svg_image.h"
#include "ui/widgets/tinted_icon.h"

namespace tillora {

namespace {

// Gives "#rrggbb" for use in style sheets and rich text. The alpha part is left out, so a
// translucent colour would come out opaque.
QString htmlColor(QRgb argb)
{
    return colors::color(argb).name(QColor::HexRgb);
}

// Left-to-right isolate: the address reads left to right inside Arabic text.
constexpr QChar kLri(0x2066);
// Closes the isolate that kLri opens, so that text after the address follows the surrounding
// direction again.
constexpr QChar kPdi(0x2069);

}  // namespace

// The two calls at the end need everything before them: retranslate() and applyMetrics() use the
// label, layout and field pointers without null checks, apart from misconfigured_. A new widget
// that either of them touches must be created above those calls. pageLayout_ is filled in by
// centredColumn() through its out parameter.
TenantPickerScreen::TenantPickerScreen(state::Container& container, OverlayHost& overlays, QWidget* parent,
    QString urlTemplate)
    : QWidget(parent), container_(container), urlTemplate_(std::move(urlTemplate))
{
    Q_UNUSED(overlays);
    setObjectName(QStringLiteral("tenant_picker_screen"));
    setProperty("tilloraRole", QStringLiteral("page"));
    // A plain QWidget subclass does not paint a style sheet background unless this attribute is
    // set.
    setAttribute(Qt::WA_StyledBackground);

    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("tenant_card"));
    frame->setProperty("tilloraRole", QStringLiteral("card"));
    card_ = frame;
    cardLayout_ = new QVBoxLayout(card_);
    cardLayout_->setSpacing(0);
    // Adds a fixed vertical space and remembers it with its full height. applyMetrics() scales
    // from that stored height and not from the current one, so repeated resizing does not add up
    // rounding errors. The layout owns the spacer; gaps_ only points to it.
    const auto gap = [this](int base) {
        auto* spacer = new QSpacerItem(0, base, QSizePolicy::Minimum, QSizePolicy::Fixed);
        cardLayout_->addItem(spacer);
        gaps_.emplace_back(spacer, base);
    };

    // 1. Language bar, at the end of the line.
    auto* languageBar = new QWidget;
    languageBar->setObjectName(QStringLiteral("tenant_language_bar"));
    auto* languageRow = new QHBoxLayout(languageBar);
    languageRow->setContentsMargins(0, 0, 0, 0);
    languageRow->addStretch(1);
    auto* languageBox = new QFrame;
    languageBox->setObjectName(QStringLiteral("tenant_language_box"));
    // The rule names the box by its object name, so the border and background do not spread to the
    // language toggle inside it.
    languageBox->setStyleSheet(QStringLiteral("#tenant_language_box { background: %1; border: 1px solid %2;"
                                              " border-radius: 12px; }")
                                   .arg(htmlColor(colors::white), htmlColor(colors::outlineVariant)));
    auto* boxLayout = new QHBoxLayout(languageBox);
    boxLayout->setContentsMargins(2, 0, 2, 0);
    boxLayout->addWidget(new LanguageToggle(container_));
    languageRow->addWidget(languageBox);
    cardLayout_->addWidget(languageBar);
    gap(12);

    // 2. Brand header.
    logo_ = new SvgImage(48);
    logo_->setObjectName(QStringLiteral("tenant_logo"));
    logo_->showAsset(QStringLiteral("logo-horizontal.svg"));
    cardLayout_->addWidget(logo_, 0, Qt::AlignHCenter);
    gap(8);
    tagline_ = new QLabel;
    tagline_->setAlignment(Qt::AlignCenter);
    cardLayout_->addWidget(tagline_);
    gap(20);

    // 3. Divider.
    auto* divider = new QFrame;
    divider->setProperty("tilloraRole", QStringLiteral("divider"));
    cardLayout_->addWidget(divider);
    gap(24);

    // 4. Store mark.
    auto* mark = new QLabel;
    mark->setObjectName(QStringLiteral("tenant_store_mark"));
    mark->setFixedSize(64, 64);
    mark->setAlignment(Qt::AlignCenter);
    // A radius of 32 is half of the fixed 64 by 64 size, which makes the mark a circle.
    mark->setStyleSheet(QStringLiteral("background: %1; border-radius: 32px;").arg(htmlColor(colors::primaryContainer)));
    mark->setPixmap(tintedIcon(assetIcon(QStringLiteral("storefront")), 30, colors::color(colors::primary), 2.0));
    cardLayout_->addWidget(mark, 0, Qt::AlignHCenter);
    gap(16);

    // 5–6. Title and subtitle.
    title_ = new QLabel;
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    TilloraType::brand(22, {.color = colors::color(colors::ink), .weight = 600}).applyTo(title_);
    cardLayout_->addWidget(title_);
    gap(6);
    subtitle_ = new QLabel;
    subtitle_->setAlignment(Qt::AlignCenter);
    subtitle_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(subtitle_);
    cardLayout_->addWidget(subtitle_);
    gap(24);

    // 7. Code field with its label and guidance.
    fieldLabel_ = new QLabel;
    TilloraType::brand(13, {.color = colors::color(colors::ink), .weight = 500}).applyTo(fieldLabel_);
    cardLayout_->addWidget(fieldLabel_);
    gap(6);
    field_ = new QLineEdit;
    field_->setObjectName(QStringLiteral("tenant_code_field"));
    // These hints steer on-screen keyboards but do not filter what is typed or pasted, so the text
    // still goes through normalizeTenantSlug() and isValidTenantSlug() before use.
    field_->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhPreferLowercase |
                                Qt::ImhLatinOnly);
    field_->setMinimumHeight(48);
    field_->addAction(assetIcon(QStringLiteral("storefront")), QLineEdit::LeadingPosition);
    cardLayout_->addWidget(field_);
    gap(6);
    fieldHelp_ = new QLabel;
    fieldHelp_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 12}).applyTo(fieldHelp_);
    cardLayout_->addWidget(fieldHelp_);
    // Any edit withdraws the last error, because it spoke of the earlier text. refresh() never
    // writes the field's text, so this cannot loop.
    connect(field_, &QLineEdit::textChanged, this, [this] {
        error_.reset();
        refresh();
    });
    // Enter does not depend on the button being enabled. The button is disabled for an invalid
    // code, so this is the path by which such a code reaches continueWithCode() and gets its error
    // message.
    connect(field_, &QLineEdit::returnPressed, this, [this] {
        if (!busy_)
            continueWithCode();
    });

    // 8. Address preview.
    gap(14);
    preview_ = new QLabel;
    preview_->setObjectName(QStringLiteral("tenant_domain_preview"));
    preview_->setAlignment(Qt::AlignCenter);
    preview_->setWordWrap(true);
    preview_->setTextFormat(Qt::RichText);
    cardLayout_->addWidget(preview_);

    // 9. Misconfiguration notice.
    if (isTenantUrlMisconfigured(urlTemplate_)) {
        misconfigured_ = new BoxedNotice(BoxedNotice::warning(), true);
        misconfigured_->setObjectName(QStringLiteral("tenant_misconfigured"));
        gap(14);
        cardLayout_->addWidget(misconfigured_);
    }

    // 10. Error block, with its own gap below so that nothing is left while it is hidden.
    gap(14);
    errorBlock_ = new QFrame;
    errorBlock_->setObjectName(QStringLiteral("tenant_error"));
    errorBlock_->setStyleSheet(QStringLiteral("#tenant_error { background: %1; border: 1px solid rgba(208, 59, 59, 0.25);"
                                              " border-radius: 12px; }")
                                   .arg(htmlColor(colors::errorContainer)));
    auto* errorRow = new QHBoxLayout(errorBlock_);
    errorRow->setContentsMargins(14, 12, 14, 12);
    errorRow->setSpacing(12);
    auto* errorIcon = new QLabel;
    errorIcon->setPixmap(tintedIcon(assetIcon(QStringLiteral("error")), 20, colors::color(colors::error), 2.0));
    errorIcon->setFixedSize(20, 20);
    errorRow->addWidget(errorIcon, 0, Qt::AlignTop);
    auto* errorTexts = new QVBoxLayout;
    errorTexts->setSpacing(2);
    errorTitle_ = new QLabel;
    errorTitle_->setObjectName(QStringLiteral("tenant_error_title"));
    errorTitle_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::onErrorContainer), .size = 14, .weight = 700}).applyTo(errorTitle_);
    errorMessage_ = new QLabel;
    errorMessage_->setObjectName(QStringLiteral("tenant_error_message"));
    errorMessage_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(errorMessage_);
    errorTexts->addWidget(errorTitle_);
    errorTexts->addWidget(errorMessage_);
    errorRow->addLayout(errorTexts, 1);
    auto* errorArea = new QWidget;
    auto* errorAreaLayout = new QVBoxLayout(errorArea);
    // This bottom margin is not in gaps_, so it keeps its 14 pixels in short windows, where the
    // spaces made by gap() shrink.
    errorAreaLayout->setContentsMargins(0, 0, 0, 14);
    errorAreaLayout->addWidget(errorBlock_);
    cardLayout_->addWidget(errorArea);
    errorArea_ = errorArea;

    // 11. Continue button: its own content, so the arrow can follow the text.
    continue_ = new QPushButton;
    continue_->setObjectName(QStringLiteral("tenant_continue"));
    continue_->setFixedHeight(52);
    continue_->setProperty("variant", QStringLiteral("filled"));
    auto* buttonRow = new QHBoxLayout(continue_);
    buttonRow->setContentsMargins(20, 0, 20, 0);
    buttonRow->setSpacing(10);
    // The stretch here and the one after the loop keep the content centred. Hidden widgets take no
    // room in a layout, so it stays centred when the ring and the arrow change places.
    buttonRow->addStretch(1);
    ring_ = new ProgressRing(Qt::white, 18, 2.2);
    continueLabel_ = new QLabel;
    continueArrow_ = new QLabel;
    continueArrow_->setFixedSize(20, 20);
    for (QWidget* w : std::initializer_list<QWidget*>{ring_, continueLabel_, continueArrow_}) {
        // Clicks on the ring, the text or the arrow go to the button beneath them.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        buttonRow->addWidget(w);
    }
    buttonRow->addStretch(1);
    connect(continue_, &QPushButton::clicked, this, &TenantPickerScreen::continueWithCode);
    cardLayout_->addWidget(continue_);

    // 12. Device notice.
    gap(20);
    deviceNotice_ = new BoxedNotice(BoxedNotice::slate());
    deviceNotice_->setObjectName(QStringLiteral("tenant_device_notice"));
    cardLayout_->addWidget(deviceNotice_);

    auto* scroll = centredColumn(card_, this, &pageLayout_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    retranslate();
    applyMetrics();
}

// focused_ limits this to the first time the screen is shown; later shows leave the focus and the
// texts as they are.
void TenantPickerScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!focused_) {
        focused_ = true;
        retranslate();
        field_->setFocus(Qt::OtherFocusReason);
    }
}

// Reached from both the button and the Enter key, so the busy check here covers both against a
// second submission. It normalizes the text in the same way as refresh(), so the code that is
// stored is the one the preview showed, not the raw text.
void TenantPickerScreen::continueWithCode()
{
    if (busy_)
        return;
    const QString code = normalizeTenantSlug(field_->text());
    if (!isValidTenantSlug(code)) {
        const AppLocalizations l10n = l10nOf(this);
        error_ = PickerError{l10n.t(QStringLiteral("Enter a valid restaurant code")),
            l10n.t(QStringLiteral("Use letters, numbers and hyphens only — for example tilo.")), false};
        refresh();
        // Puts the cursor back in the field so that the code can be corrected at once.
        field_->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The field and button are locked before the code is selected. select() comes last and no
    // member is used after it, since the call can lead to this screen being replaced.
    busy_ = true;
    error_.reset();
    refresh();
    // Storing is all there is: the root watches the code and replaces this
    // screen by sign-in, so busy stays set.
    container_.notifier(tenantSlugProvider)->select(code);
}

// Builds the preview as rich text with the code in bold between the grey parts of the host. With
// the code "tilo" found at index 4, left(4) is grey, "tilo" is dark and bold, and mid(8) is grey.
// An empty result means there is nothing to preview, and refresh() then hides the label.
QString TenantPickerScreen::previewText(const QString& code) const
{
    if (code.isEmpty() || !isValidTenantSlug(code))
        return {};
    const QString host = tenantHostFor(code, urlTemplate_);
    const int at = host.indexOf(code);
    // Without a match there is no part to highlight, and left(-1) would return the whole host.
    if (at < 0)
        return {};
    const QString grey = htmlColor(colors::muted);
    const QString dark = htmlColor(colors::ink);
    // The text is escaped because the label reads its content as HTML. It is also filled in last,
    // so a "%1" inside it is not taken for a placeholder.
    const auto run = [](const QString& text, const QString& color, int weight) {
        return QStringLiteral("<span style=\"color:%1; font-weight:%2;\">%3</span>")
            .arg(color)
            .arg(weight)
            .arg(text.toHtmlEscaped());
    };
    // Only the host stands inside the isolate; the translated words before it keep the direction
    // of the language.
    return QStringLiteral("<span style=\"color:%1; font-size:13px;\">%2</span> ")
               .arg(grey, l10nOf(this).t(QStringLiteral("Connects to")).toHtmlEscaped()) +
           kLri + run(host.left(at), grey, 400) + run(code, dark, 800) + run(host.mid(at + code.size()), grey, 400) +
           kPdi;
}

// Brings the widgets in line with the current state and can be called at any time, since it
// changes neither busy_ nor error_.
void TenantPickerScreen::refresh()
{
    const QString code = normalizeTenantSlug(field_->text());
    const bool canSubmit = !busy_ && isValidTenantSlug(code);

    const QString preview = previewText(code);
    preview_->setText(preview);
    preview_->setVisible(!preview.isEmpty());

    errorArea_->setVisible(error_.has_value());
    if (error_) {
        errorTitle_->setText(error_->title);
        errorMessage_->setText(error_->message);
    }
    // Style rules that depend on a property are not evaluated again when the property changes.
    // Unpolishing and polishing the field makes the error look appear or go away.
    field_->setProperty("error", error_.has_value());
    field_->style()->unpolish(field_);
    field_->style()->polish(field_);
    field_->setEnabled(!busy_);
    // Must come before styleButtonContent(), which reads the button's enabled state to choose the
    // text colour.
    continue_->setEnabled(canSubmit);
    styleButtonContent();
}

// The label and arrow are widgets of their own, so their colour is set here for each state: white
// when the button can be pressed or is busy, and dark at 38 % opacity when it is disabled for lack
// of a valid code.
void TenantPickerScreen::styleButtonContent()
{
    const AppLocalizations l10n = l10nOf(this);
    ring_->setVisible(busy_);
    continueArrow_->setVisible(!busy_);
    continueLabel_->setText(l10n.t(busy_ ? QStringLiteral("Connecting…") : QStringLiteral("Continue")));
    QColor foreground = colors::color(colors::white);
    if (!continue_->isEnabled() && !busy_)
        foreground = QColor::fromRgbF(14 / 255.0f, 16 / 255.0f, 48 / 255.0f, 0.38f);
    TilloraType::brand(15, {.color = foreground, .weight = 600}).applyTo(continueLabel_);
    QPixmap arrow = tintedIcon(assetIcon(QStringLiteral("arrow-forward")), 20, foreground, 2.0);
    // A right-to-left layout mirrors positions but not pixmaps, so the arrow is flipped by hand to
    // point in the reading direction.
    if (l10n.isRtl())
        arrow = QPixmap::fromImage(arrow.toImage().mirrored(true, false));
    // Set after the flip, so both forms of the arrow carry the same ratio. At 2.0, 40 image pixels
    // count as 20, the size of the label.
    arrow.setDevicePixelRatio(2.0);
    continueArrow_->setPixmap(arrow);
    showBusyLook(continue_, busy_);
}

// Sets the wording for the current language and ends in refresh(), because the preview and the
// button text are translated there. It can be repeated freely: the typed code and the busy state
// are kept.
void TenantPickerScreen::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    tagline_->setText(l10n.t(QStringLiteral("Point of sale system")));
    // Extra letter spacing would pull the joined letters of Arabic apart, so it is used for
    // left-to-right languages only.
    TilloraType::brand(12.5, {.color = colors::color(colors::muted), .weight = 500,
                                 .letterSpacing = l10n.isRtl() ? 0.0 : 0.8})
        .applyTo(tagline_);
    title_->setText(l10n.t(QStringLiteral("Choose your restaurant")));
    subtitle_->setText(l10n.t(QStringLiteral("Enter your restaurant code to continue and link this device")));
    fieldLabel_->setText(l10n.t(QStringLiteral("Restaurant code")));
    field_->setPlaceholderText(l10n.t(QStringLiteral("e.g. tilo")));
    fieldHelp_->setText(l10n.t(QStringLiteral("You can find your restaurant code in the admin dashboard")));
    if (misconfigured_)
        misconfigured_->setTexts(l10n.t(QStringLiteral("This build is not configured for production")), urlTemplate_);
    deviceNotice_->setTexts(l10n.t(QStringLiteral("Link this POS device")),
        l10n.t(QStringLiteral("This device will be linked to the restaurant you choose.")));
    if (error_) {
        // The one error this screen makes is the invalid code; show it in the new language.
        error_->title = l10n.t(QStringLiteral("Enter a valid restaurant code"));
        error_->message = l10n.t(QStringLiteral("Use letters, numbers and hyphens only — for example tilo."));
    }
    refresh();
}

// Chooses sizes from the screen's current width and height. At 1000 by 650 the card may be 460
// wide with inner margins of 36, the page margin is 16, and a gap of 20 becomes 15 while one of 6
// becomes 5 (4.5 rounded). At a height of 700 or more the gaps return to their full size.
void TenantPickerScreen::applyMetrics()
{
    const bool wide = width() >= 900;
    const bool shortWindow = height() < 700;
    card_->setMaximumWidth(wide ? 460 : 420);
    const int inner = wide ? 36 : (width() >= 420 ? 28 : 20);
    cardLayout_->setContentsMargins(inner, inner, inner, inner);
    const int pageMargin = shortWindow ? 16 : 32;
    pageLayout_->setContentsMargins(16, pageMargin, 16, pageMargin);
    for (auto& [spacer, base] : gaps_)
        spacer->changeSize(0, shortWindow ? qRound(base * 0.75) : base, QSizePolicy::Minimum, QSizePolicy::Fixed);
    logo_->setImageHeight(shortWindow ? 40 : 48);
    // Changing a spacer's size does not tell its layout, so without this the old gaps could
    // remain.
    cardLayout_->invalidate();
}

// A language switch can bring both events. Running retranslate() twice does no harm, as it only
// sets the same texts again.
void TenantPickerScreen::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange)
        retranslate();
    QWidget::changeEvent(event);
}

// Qt delivers a pending resize before a widget is first shown, so the sizes the constructor chose
// from the default geometry are corrected before the user sees them.
void TenantPickerScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    applyMetrics();
}

}  // namespace tillora
