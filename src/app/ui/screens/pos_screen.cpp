/*
 * Watches the register controller's state and shows one of four pages for it in a stacked layout.
 * Each value passes first through showValue, which picks the page and hands a cart state down to
 * RegisterLayout, then through noticeError, which compares it with the previous value.
 * RegisterLayout keeps the last state, so a resize can redraw the totals panel without a new
 * value. There is one menu panel, and it moves between the layout and the totals panel as the
 * width crosses the breakpoint.
 */
#include "ui/screens/pos_screen.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "data/pos/pos_controller.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/pos/menu_panel.h"
#include "ui/pos/offline_banner.h"
#include "ui/pos/pos_shortcuts.h"
#include "ui/pos/register_error_text.h"
#include "ui/pos/totals_panel.h"
#include "ui/screens/pos_offline_panel.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

constexpr int kWideFrom = 920;
constexpr int kVeryWideFrom = 1440;
constexpr int kTallFrom = 680;
constexpr int kSpacing = 8;

// Returns a reference, so the case without an error needs an object that outlives the call. A null
// value, a value without data and a state without an error all read as empty.
const std::optional<QString>& errorOf(const state::AsyncValue<PosState>* value)
{
    static const std::optional<QString> none;
    const PosState* state = value ? value->valueOrNull() : nullptr;
    return state ? state->error : none;
}

}  // namespace

// ---- RegisterLayout ----

RegisterLayout::RegisterLayout(MenuPanel* menu, TotalsPanel* totals, QWidget* parent)
    : QWidget(parent), menu_(menu), totals_(totals)
{
    setObjectName(QStringLiteral("pos_register_layout"));
    // No Qt layout manages the two panels; arrange() sets their geometry by hand.
    totals_->setParent(this);
    menu_->setParent(this);
}

void RegisterLayout::showState(const PosState& state)
{
    state_ = state;
    // The flags say whether the menu sits inside the totals panel and whether the column is tall.
    // At 1000 by 700 they are false and true; at 800 by 700 they are true and false, since a
    // narrow layout never counts as tall.
    totals_->showState(state, !wide_, wide_ && height() >= kTallFrom);
}

void RegisterLayout::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void RegisterLayout::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        arrange();
}

void RegisterLayout::arrange()
{
    const bool wide = width() >= kWideFrom;
    // wide_ starts false, so without arranged_ a first narrow layout would look unchanged and the
    // menu would never be embedded.
    if (wide != wide_ || !arranged_) {
        arranged_ = true;
        wide_ = wide;
        if (wide) {
            totals_->embedMenu(nullptr);
            menu_->setParent(this);
            // Height limits left over from the embedded form would also bind setGeometry below, so
            // they are lifted. Changing the parent hides a widget, hence the show().
            menu_->setMinimumHeight(0);
            menu_->setMaximumHeight(QWIDGETSIZE_MAX);
            menu_->show();
        } else {
            totals_->embedMenu(menu_);
        }
    }
    if (wide) {
        const int column = width() >= kVeryWideFrom ? 456 : 420;
        const int inner = height() - 2 * kSpacing;
        // At a width of 1000 the column is 420 and the menu gets 1000 - 16 - 8 - 420 = 556: the
        // menu starts at 8, the column at 572.
        const int menuWidth = width() - 2 * kSpacing - kSpacing - column;
        QRect menuBox(kSpacing, kSpacing, menuWidth, inner);
        QRect totalsBox(width() - kSpacing - column, kSpacing, column, inner);
        // Mirrors both boxes. QRect::right() is the last pixel inside the box, hence the extra 1:
        // at a width of 1000 the menu's right is 563, so it moves to 436, and the column moves to
        // 8.
        if (layoutDirection() == Qt::RightToLeft) {
            menuBox.moveLeft(width() - menuBox.right() - 1);
            totalsBox.moveLeft(width() - totalsBox.right() - 1);
        }
        menu_->setGeometry(menuBox);
        totals_->setGeometry(totalsBox);
    } else {
        totals_->setGeometry(rect());
    }
    // Repeated on each pass, because a change of height alone can turn the tall flag.
    if (state_)
        totals_->showState(*state_, !wide_, wide_ && height() >= kTallFrom);
}

// ---- PosScreen ----

PosScreen::PosScreen(state::Container& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      pages_(new QStackedLayout(this)),
      loading_(new QWidget),
      failed_(new QWidget),
      failure_(new QLabel),
      retry_(new QPushButton),
      selling_(new QWidget),
      banner_(nullptr),
      menu_(nullptr),
      totals_(nullptr),
      layout_(nullptr),
      shortcutHost_(nullptr)
{
    setObjectName(QStringLiteral("pos_screen"));
    setProperty("tilloraRole", QStringLiteral("page"));

    loading_->setObjectName(QStringLiteral("pos_loading"));
    auto* waiting = new QVBoxLayout(loading_);
    waiting->addWidget(new ProgressRing(colors::color(colors::primary), 36, 3.5), 0, Qt::AlignCenter);
    pages_->addWidget(loading_);

    failed_->setObjectName(QStringLiteral("pos_load_error"));
    auto* failedColumn = new QVBoxLayout(failed_);
    failedColumn->addStretch(1);
    failedColumn->addWidget(glyphLabel(glyphs::cloudOff, 64, colors::color(colors::muted)), 0, Qt::AlignCenter);
    failedColumn->addSpacing(12);
    failure_->setObjectName(QStringLiteral("pos_load_error_text"));
    failure_->setTextFormat(Qt::PlainText);
    failure_->setWordWrap(true);
    failure_->setAlignment(Qt::AlignCenter);
    failure_->setContentsMargins(24, 0, 24, 0);
    TilloraType::text({.color = colors::color(colors::ink), .size = 16}).applyTo(failure_);
    failedColumn->addWidget(failure_);
    failedColumn->addSpacing(16);
    retry_->setObjectName(QStringLiteral("pos_retry"));
    retry_->setIcon(glyphIcon(glyphs::refresh, Qt::white));
    retry_->setCursor(Qt::PointingHandCursor);
    // Only invalidates the controller; the page changes when the listener below gets a value.
    connect(retry_, &QPushButton::clicked, this, [this] { container_.invalidate(posControllerProvider); });
    failedColumn->addWidget(retry_, 0, Qt::AlignHCenter);
    failedColumn->addStretch(1);
    pages_->addWidget(failed_);

    selling_->setObjectName(QStringLiteral("pos_selling"));
    auto* sellingColumn = new QVBoxLayout(selling_);
    sellingColumn->setContentsMargins(0, 0, 0, 0);
    sellingColumn->setSpacing(0);
    banner_ = new OfflineBanner(container_);
    banner_->hide();
    sellingColumn->addWidget(banner_);
    menu_ = new MenuPanel(container_);
    totals_ = new TotalsPanel(container_);
    layout_ = new RegisterLayout(menu_, totals_);
    // The shortcut host takes the layout and stands in the column in its place.
    shortcutHost_ = new PosShortcutHost(container_, layout_);
    sellingColumn->addWidget(shortcutHost_, 1);
    pages_->addWidget(selling_);

    retranslate();
    // Subscribed last, because the callback uses the pages, the banner and the layout built above.
    stateSubscription_ = container_.listen(
        posControllerProvider,
        [self = QPointer<PosScreen>(this)](const state::AsyncValue<PosState>* previous,
                                           const state::AsyncValue<PosState>& next) {
            if (!self)
                return;
            self->showValue(next);
            self->noticeError(previous, next);
        },
        true);
}

QString PosScreen::failureText() const
{
    // Only a failed load writes this label, so the last failure's text stays after a recovery;
    // view() tells whether it is showing.
    return failure_->text();
}

void PosScreen::showValue(const state::AsyncValue<PosState>& value)
{
    if (value.isError()) {
        view_ = View::failed;
        failure_->setText(registerErrorText(value.error(), QStringLiteral("register load")));
        pages_->setCurrentWidget(failed_);
        return;
    }
    const PosState* state = value.valueOrNull();
    if (!state) {
        view_ = View::loading;
        pages_->setCurrentWidget(loading_);
        return;
    }
    const Json& config = *state->config;
    // An empty or non-object configuration matters only offline; online the selling page shows
    // even then. The offline page is made on first need and reused.
    if (state->offline && (!config.is_object() || config.empty())) {
        view_ = View::offlinePanel;
        if (!offlinePanel_) {
            offlinePanel_ = new OfflineRegister(container_);
            pages_->addWidget(offlinePanel_);
        }
        pages_->setCurrentWidget(offlinePanel_);
        return;
    }
    view_ = View::selling;
    banner_->setVisible(state->offline);
    layout_->showState(*state);
    pages_->setCurrentWidget(selling_);
}

void PosScreen::noticeError(const state::AsyncValue<PosState>* previous, const state::AsyncValue<PosState>& next)
{
    const std::optional<QString>& error = errorOf(&next);
    // Compares the texts: the same error in two states running is shown once, but after a state
    // without an error it is shown again.
    if (!error || error == errorOf(previous))
        return;
    if (OverlayHost* host = overlayHostFor(this))
        host->notices()->showNotice({*error, NoticeTone::error});
}

void PosScreen::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        retranslate();
}

void PosScreen::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    retry_->setText(l10n.t(QStringLiteral("Retry")));
}

}  // namespace tillora
