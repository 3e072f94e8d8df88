/*
 * Lays out the save bar and switches its parts between idle, dirty and saving. The owner passes
 * the complete state to setState, which stores it and sets what is visible and enabled; clicks go
 * out through the onSave and onDiscard callbacks, and the bar doesn't change its own state on a
 * click. Texts are handled apart from that in retranslate, run once by the constructor and again
 * on a locale change.
 */
#include "ui/settings/settings_save_bar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

constexpr QRgb kUnsaved = 0xFFF5A800;

}  // namespace

SettingsSaveBar::SettingsSaveBar(std::function<void()> onSave, QWidget* parent)
    : QFrame(parent), onSave_(std::move(onSave)), mark_(new QWidget), unsavedText_(new ElidedLabel),
      discard_(new QPushButton), save_(new QPushButton), saveIcon_(new QLabel),
      saveRing_(new ProgressRing(Qt::white, 16, 2.0)), saveLabel_(new QLabel)
{
    setObjectName(QStringLiteral("settings_save_bar"));
    setProperty("tilloraRole", "pageBar");
    setAttribute(Qt::WA_StyledBackground);

    auto* dot = new QWidget;
    dot->setFixedSize(8, 8);
    // A radius of 4, half of the 8 pixel side, turns the square into a circle.
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(colors::color(kUnsaved).name()));
    unsavedText_->setObjectName(QStringLiteral("settings_unsaved"));
    TilloraType::text({.color = colors::color(colors::muted), .size = 12.5}).applyTo(unsavedText_);
    auto* markRow = new QHBoxLayout(mark_);
    markRow->setContentsMargins(0, 0, 0, 0);
    markRow->setSpacing(8);
    markRow->addWidget(dot, 0, Qt::AlignVCenter);
    markRow->addWidget(unsavedText_, 1);
    // With its size hint ignored, the mark takes just the width the buttons leave, and a long
    // translation is elided instead of pushing them out.
    mark_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    save_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    discard_->setObjectName(QStringLiteral("settings_discard"));
    discard_->setProperty("variant", "text");
    discard_->setProperty("tone", "ink");
    discard_->setCursor(Qt::PointingHandCursor);
    connect(discard_, &QPushButton::clicked, this, [this] {
        if (onDiscard_)
            onDiscard_();
    });

    // Save: its own content, so that a ring can stand for the icon.
    save_->setObjectName(QStringLiteral("settings_save"));
    save_->setMinimumSize(64, 44);
    save_->setCursor(Qt::PointingHandCursor);
    save_->setStyleSheet(QStringLiteral("QPushButton#settings_save { min-height: 44px; }"
                                        "QPushButton#settings_save:disabled { background: rgba(61, 78, 245, 0.5); }"));
    auto* saveRow = new QHBoxLayout(save_);
    saveRow->setContentsMargins(18, 0, 18, 0);
    saveRow->setSpacing(8);
    saveIcon_->setFixedSize(18, 18);
    saveIcon_->setPixmap(glyphIcon(glyphs::save, Qt::white).pixmap(18, 18));
    saveRing_->hide();
    TilloraType::brand(15, {.color = Qt::white, .weight = 600}).applyTo(saveLabel_);
    for (QWidget* w : std::initializer_list<QWidget*>{saveIcon_, saveRing_, saveLabel_}) {
        // Lets the mouse through, so that a press on the icon, ring or text lands on the button
        // itself.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        saveRow->addWidget(w, 0, Qt::AlignVCenter);
    }
    // saving_ is tested as well as the button being disabled, so a save can't be started while
    // another runs.
    connect(save_, &QPushButton::clicked, this, [this] {
        if (onSave_ && !saving_)
            onSave_();
    });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 10, 20, 10);
    layout->setSpacing(12);
    layout->addWidget(mark_, 1);
    // Takes up the free width while the mark is hidden, which keeps the buttons at the trailing
    // end; when the mark shows, its stretch of 1 wins over the 0 here.
    layout->addStretch(0);
    layout->addWidget(discard_);
    layout->addWidget(save_);
    // Must come after the save row is built, because retranslate reads the size hint of that
    // layout to set the button's width.
    retranslate();
    setState(false, false, {});
}

// Replaces the previous state as a whole: the discard action is not remembered between calls, so
// it has to be passed each time or its button disappears. Dirty affects only the mark and leaves
// Save enabled.
void SettingsSaveBar::setState(bool saving, bool dirty, std::function<void()> onDiscard)
{
    saving_ = saving;
    dirty_ = dirty;
    onDiscard_ = std::move(onDiscard);
    mark_->setVisible(dirty);
    discard_->setVisible(bool(onDiscard_));
    discard_->setEnabled(!saving);
    save_->setEnabled(!saving);
    // Icon and ring swap places in the same row. The button's width is fixed in retranslate, so it
    // doesn't jump when a save starts or ends.
    saveIcon_->setVisible(!saving);
    saveRing_->setVisible(saving);
}

void SettingsSaveBar::changeEvent(QEvent* event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        retranslate();
}

void SettingsSaveBar::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    unsavedText_->setText(l10n.t(QStringLiteral("Unsaved changes")));
    discard_->setText(l10n.t(QStringLiteral("Discard changes")));
    saveLabel_->setText(l10n.t(QStringLiteral("Save")));
    // The visible text belongs to a separate label, so a screen reader would find no name on the
    // button without this.
    save_->setAccessibleName(saveLabel_->text());
    // The button's own text is empty; its width follows its content.
    save_->setFixedWidth(qMax(64, save_->layout()->sizeHint().width()));
}

}  // namespace tillora
