/*
 * Shows one image setting with a button that leaves the choice of a picture to the onPick
 * callback. The owner reports back through setState, which stores the address, the has-image flag
 * and the busy flag; showState then derives the glyphs, texts, icon and visibility from those
 * three. The constructor and a locale change run the same showState, so the parts can't drift
 * apart.
 */
#include "ui/settings/settings_image_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/localization.h"
#include "ui/settings/settings_field.h"
#include "ui/settings/settings_field_label.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/cloud_image_view.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

constexpr QRgb kPreviewFill = 0xFFF3F0EA;
constexpr QRgb kHasImage = 0xFF178252;
constexpr QRgb kNoImage = 0xFFA8A6B0;
constexpr QRgb kSelected = 0xFF187A4C;
constexpr int kPreview = 76;

}  // namespace

SettingsImageField::SettingsImageField(const QString& label, const QString& help, std::function<void()> onPick,
    QWidget* parent)
    : QWidget(parent), onPick_(std::move(onPick)), preview_(new CloudImageView),
      pick_(new QPushButton), ring_(new ProgressRing(colors::color(colors::muted), 16, 2.0)), selected_(new QLabel)
{
    preview_->setObjectName(QStringLiteral("settings_image_preview"));
    preview_->setFixedSize(kPreview, kPreview);
    preview_->setFit(CloudImageView::Fit::contain, 6);
    preview_->setCornerRadius(14);
    preview_->setFrame(colors::color(kPreviewFill), colors::color(colors::outlineVariant));

    pick_->setObjectName(QStringLiteral("settings_image_pick"));
    pick_->setProperty("variant", "outlined");
    pick_->setCursor(Qt::PointingHandCursor);
    pick_->setIconSize(QSize(18, 18));
    // The ring stands where the icon is while an upload runs.
    auto* pickRow = new QHBoxLayout(pick_);
    pickRow->setContentsMargins(16, 0, 0, 0);
    pickRow->addWidget(ring_, 0, Qt::AlignVCenter);
    pickRow->addStretch(1);
    // The ring lies on top of the button, so the mouse has to pass through it to the button below.
    ring_->setAttribute(Qt::WA_TransparentForMouseEvents);
    ring_->hide();
    // An empty callback makes a click do nothing. busy_ is checked here as well, so a pick can't
    // start during an upload even if the button were enabled.
    connect(pick_, &QPushButton::clicked, this, [this] {
        if (onPick_ && !busy_)
            onPick_();
    });

    selected_->setObjectName(QStringLiteral("settings_image_selected"));
    TilloraType::text({.color = colors::color(kSelected), .size = 12.5, .weight = 600}).applyTo(selected_);

    auto* actions = new QVBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(6);
    actions->addWidget(pick_, 0, Qt::AlignLeading);
    if (!help.isEmpty())
        actions->addWidget(makeSettingsHelp(help));
    actions->addWidget(selected_);
    actions->addStretch(1);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(preview_, 0, Qt::AlignTop);
    row->addLayout(actions, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(new SettingsFieldLabel(label));
    layout->addLayout(row);
    // Runs last because the parts must already sit in layouts attached to this widget:
    // setVisible(true) on a widget without a parent would open it as a window of its own.
    showState();
}

// Replaces all three values together, so the caller passes the complete state each time; leaving
// out the address drops the previous one.
void SettingsImageField::setState(std::optional<QString> previewUrl, bool hasImage, bool busy)
{
    previewUrl_ = std::move(previewUrl);
    hasImage_ = hasImage;
    busy_ = busy;
    showState();
}

char16_t SettingsImageField::previewGlyph() const
{
    return hasImage_ ? glyphs::checkCircle : glyphs::image;
}

void SettingsImageField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        showState();
}

void SettingsImageField::showState()
{
    const AppLocalizations l10n = l10nOf(this);
    const QColor tone = colors::color(hasImage_ ? kHasImage : kNoImage);
    preview_->setPlaceholderGlyph(previewGlyph(), tone, 30);
    preview_->setBrokenGlyph(previewGlyph(), tone, 30);
    preview_->setUrl(previewUrl_.value_or(QString()));
    pick_->setText(l10n.t(hasImage_ ? QStringLiteral("Replace image") : QStringLiteral("Choose image")));
    // The icon is dropped while busy to free the place at the leading edge that the ring takes.
    pick_->setIcon(busy_ ? QIcon() : glyphIcon(glyphs::upload, colors::color(colors::ink)));
    pick_->setEnabled(!busy_);
    ring_->setVisible(busy_);
    selected_->setText(l10n.t(QStringLiteral("Selected")));
    // Tests whether an address is present, not whether it is empty. An image without an address
    // shows the mark; once setState brings an address, the mark goes.
    selected_->setVisible(hasImage_ && !previewUrl_);
}

}  // namespace tillora
