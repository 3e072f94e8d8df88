/*
 * Builds the app's main frame: an app bar on top, a navigation menu at the side or in a drawer,
 * and the page of the selected entry. Menu taps, permission changes and go-to-register requests
 * all end in refresh(), which puts the selection, the filtered menu and the collapsed state into
 * the side navigation, the drawer and the page area. The window's width picks between two modes:
 * from 900 the side navigation has a width of its own, below that the box shrinks to 0 and the
 * drawer takes over. Dialogs and the customer display run as static coroutines holding a QPointer
 * to the shell, because the shell may be destroyed while they wait. The constructor builds the
 * widgets before it subscribes, since the callbacks work on those widgets.
 */
#include "ui/screens/shell.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QSvgWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "assets/asset_path.h"
#include "async/detached_task.h"
#include "async/next_turn.h"
#include "data/app_lock.h"
#include "data/auth_identifier.h"
#include "data/branch_store.h"
#include "data/call/go_to_pos.h"
#include "data/fullscreen.h"
#include "data/locale_store.h"
#include "data/lock_pin.h"
#include "data/sync/auth_token.h"
#include "data/tenant_store.h"
#include "ui/admin/nav_sections.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/screens/not_available_screen.h"
#include "ui/screens/shell_drawer.h"
#include "ui/screens/shell_scope.h"
#include "ui/screens/shell_side_nav.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/language_dialog.h"
#include "ui/widgets/page_overlay.h"
#include "ui/widgets/set_pin_dialog.h"

namespace tillora {

namespace {

// Inclusive bound: a shell 900 wide is in wide mode, one 899 wide uses the drawer.
constexpr int kWideFrom = 900;
constexpr Clock::Duration kNavAnimation{180};
// The register entry is recognised by this permission key, not by its label or position in the
// menu.
const QString kRegisterKey = QStringLiteral("admin.pos.index");

// Holds the side navigation at the box's animated width. The navigation
// keeps at least the width its mode needs, so a menu wider than the box is
// clipped at the box's end edge rather than squeezed.
class NavBox : public QWidget {
public:
    NavBox(SideNav* nav, QWidget* parent = nullptr) : QWidget(parent), nav_(nav)
    {
        setObjectName(QStringLiteral("shell_nav_box"));
        nav_->setParent(this);
        // The box starts shut; from then on Shell::applyWidth() sets its width from the animated
        // value.
        setFixedWidth(0);
    }

protected:
    void resizeEvent(QResizeEvent*) override { place(); }
    // A flip of the layout direction changes no size, so no resize event follows and the
    // navigation has to be placed again here.
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::LayoutDirectionChange)
            place();
    }

public:
    void place()
    {
        // The mode width is a floor: while the box is still narrower, as in the middle of an
        // animation, the navigation is laid out at its full mode width and partly hidden.
        const int modeWidth = nav_->isCompact() ? SideNav::kCompactWidth : SideNav::kFullWidth;
        const int shown = qMax(width(), modeWidth);
        // In a right-to-left layout the right edges are kept together. With a box 100 wide and a
        // menu that needs 240, x is -140, so the left 140 pixels are cut off.
        const int x = layoutDirection() == Qt::RightToLeft ? width() - shown : 0;
        nav_->setGeometry(x, 0, shown, height());
    }

private:
    SideNav* nav_;
};

// The app bar's page name: one line, cut with an ellipsis when the bar is short.
class ElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // Draws the text itself instead of calling QLabel's painting. The cut is made at paint time
    // from the current width, so text() keeps the full name and a wider bar shows more of it
    // again.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
        const Qt::Alignment side = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        painter.drawText(contentsRect(), int(side | Qt::AlignVCenter), shown);
    }
};

QIcon actionIcon(char16_t glyph, bool mirrored = false)
{
    return glyphIcon(glyph, colors::color(colors::ink), mirrored);
}

}  // namespace

// navWidth_ calls back into applyWidth(), which needs navBox_ and navDivider_, so the animated
// value must not be touched before the body below is built.
Shell::Shell(state::Container& container, ShellSlots parts, QWidget* parent)
    : QWidget(parent),
      container_(container),
      parts_(std::move(parts)),
      sections_(navSections()),
      navWidth_([this](double) { applyWidth(); })
{
    setObjectName(QStringLiteral("shell"));
    setProperty("tilloraRole", "page");
    setAttribute(Qt::WA_StyledBackground);
    filtered_ = filterNavSections(sections_, filter_);
    // Needs at least one section with one item. This first choice ignores the permission filter;
    // refresh() replaces it when the filtered menu doesn't contain it.
    selected_ = sections_->front().items.front();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    appBar_ = buildAppBar();
    column->addWidget(appBar_);
    if (parts_.syncStatusBar)
        column->addWidget(parts_.syncStatusBar(container_));

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    sideNav_ = new SideNav;
    navBox_ = new NavBox(sideNav_);
    body->addWidget(navBox_);
    navDivider_ = new QFrame;
    navDivider_->setObjectName(QStringLiteral("shell_nav_divider"));
    navDivider_->setFixedWidth(1);
    // The mask drops the top byte of the colour, and the padding restores leading zeros that the
    // hex conversion loses: 0xFF00A0B0 gives "a0b0" and then "00a0b0". Without the padding the
    // style sheet would get a colour of the wrong length.
    navDivider_->setStyleSheet(QStringLiteral("background: #%1; border: none;")
                                   .arg(QString::number(colors::outlineVariant & 0xFFFFFF, 16).rightJustified(6, u'0')));
    body->addWidget(navDivider_);

    auto* pageColumn = new QVBoxLayout;
    pageColumn->setContentsMargins(0, 0, 0, 0);
    pageColumn->setSpacing(0);
    if (parts_.updateBanner)
        pageColumn->addWidget(parts_.updateBanner(container_));
    scope_ = new ShellScope;
    scope_->setSelect([self = QPointer<Shell>(this)](const NavItemRef& entry) {
        if (self)
            self->select(entry);
    });
    pageColumn->addWidget(scope_, 1);
    body->addLayout(pageColumn, 1);
    column->addLayout(body, 1);

    // Belongs to no layout: resizeEvent() stretches it over the whole shell. Being created after
    // the other children, it is stacked above them.
    drawer_ = new ShellDrawer(this);

    // Comes after the scope, side navigation and drawer exist, because the callbacks lead to
    // refresh() or select(), which use all three.
    watch();
    wide_ = width() >= kWideFrom;
    refresh();
    // refresh() has just asked for an animated width; this jumps straight to the target, so the
    // menu doesn't slide open when the shell first appears.
    updateNavWidth(false);
    retranslate();
}

Shell::~Shell() = default;

QWidget* Shell::buildAppBar()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("shell_app_bar"));
    bar->setProperty("tilloraRole", "appBar");
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(56);
    bar->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; border-radius: 22px; }"
                                      "QToolButton:hover { background: #F3F0EA; }"
                                      "QToolButton:pressed { background: #E6E2DB; }"
                                      "QToolButton:focus { background: #EEF0FF; }"));
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(4, 0, 0, 0);
    layout->setSpacing(0);

    leading_ = new QToolButton;
    leading_->setObjectName(QStringLiteral("shell_menu_button"));
    leading_->setAutoRaise(true);
    leading_->setIconSize(QSize(24, 24));
    leading_->setFixedSize(44, 44);
    leading_->setFocusPolicy(Qt::TabFocus);
    // The mode is read at the moment of the click, so one button serves both layouts without being
    // reconnected when the window crosses the bound.
    connect(leading_, &QToolButton::clicked, this, [this] {
        if (wide_)
            toggleCollapsed();
        else
            openDrawer();
    });
    layout->addWidget(leading_);
    titleGap_ = new QWidget;
    layout->addWidget(titleGap_);

    auto* logo = new QSvgWidget(assetPath(QStringLiteral("tillora-logo-horizontal-small-color.svg")));
    logo->setObjectName(QStringLiteral("shell_logo"));
    logo->setFixedSize(112, 28);
    logo->setAccessibleName(QStringLiteral("Tillora"));
    layout->addWidget(logo);
    layout->addSpacing(6);
    titleLabel_ = new ElidedLabel;
    titleLabel_->setObjectName(QStringLiteral("shell_title"));
    titleLabel_->setMinimumWidth(0);
    // With the Ignored policy a long page name asks for no room of its own; the label takes what
    // the actions leave over and cuts its text to fit.
    titleLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(titleLabel_);
    layout->addWidget(titleLabel_, 1);

    language_ = addAction(layout, "shell_action_language", [this] { runDetached(openLanguageDialog(), QStringLiteral("shell:language")); });
    customerDisplay_ = addAction(layout, "shell_action_customer_display",
                                 [this] { runDetached(openCustomerDisplay(), QStringLiteral("shell:customer-display")); });
    // The order of these calls is the order of the icons in the bar, and appBarActions() lists
    // them in the same order; keep the two in step.
    addSlot(layout, parts_.sessionIndicator, "shell_session_indicator", &sessionIndicator_);
    addSlot(layout, parts_.connectivityChip, "shell_connectivity_chip", &connectivityChip_);
    addSlot(layout, parts_.notificationBell, "shell_notification_bell", &notificationBell_);
    lock_ = addAction(layout, "shell_action_lock", [this] { runDetached(lock(), QStringLiteral("shell:lock")); });
    callRelay_ = addAction(layout, "shell_action_call_relay",
                           [this] { runDetached(openCallRelaySettings(), QStringLiteral("shell:call-relay")); });
    fullscreen_ = addAction(layout, "shell_action_fullscreen", [this] { toggleFullscreen(); });
    signOut_ = addAction(layout, "shell_action_sign_out", [this] { signOut(); });
    layout->addSpacing(4);
    return bar;
}

QToolButton* Shell::addAction(QHBoxLayout* layout, const char* name, std::function<void()> onTap)
{
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setFixedSize(44, 44);
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    // Using the shell as the context object ends the connection with the shell, so the captured
    // this is not called after that.
    connect(button, &QToolButton::clicked, this, std::move(onTap));
    layout->addWidget(button);
    return button;
}

// Adds an optional widget supplied by the caller. When the factory is empty or returns null,
// nothing enters the bar and the target pointer is left untouched, which is why users of these
// pointers test them first.
void Shell::addSlot(QHBoxLayout* layout, const std::function<QWidget*(state::Container&)>& factory, const char* name,
                    QWidget** into)
{
    if (!factory)
        return;
    QWidget* widget = factory(container_);
    if (!widget)
        return;
    // A name given by the factory wins; the default is only for widgets that come without one.
    if (widget->objectName().isEmpty())
        widget->setObjectName(QString::fromLatin1(name));
    layout->addWidget(widget);
    *into = widget;
}

// Subscriptions are kept in subscriptions_, and their callbacks hold a QPointer rather than this,
// so a call that comes after the shell is gone does nothing.
void Shell::watch()
{
    if (parts_.permissions) {
        subscriptions_.push_back(parts_.permissions(container_, [self = QPointer<Shell>(this)](std::optional<QSet<QString>> filter) {
            if (self)
                self->setFilter(std::move(filter));
        }));
    }
    if (parts_.conflictCount) {
        subscriptions_.push_back(parts_.conflictCount(container_, [self = QPointer<Shell>(this)](int count) {
            // An unchanged count is dropped here, which spares a rebuild of both menus.
            if (self && self->conflicts_ != count) {
                self->conflicts_ = count;
                self->refresh();
            }
        }));
    }
    // The value itself is ignored: the notification alone is the request to show the register.
    subscriptions_.push_back(container_.listen(goToPosProvider, [self = QPointer<Shell>(this)](const auto&, const qint64&) {
        if (self)
            self->goToRegister();
    }));
    subscriptions_.push_back(container_.listen(fullscreenProvider, [self = QPointer<Shell>(this)](const auto&, const bool&) {
        if (self)
            self->retranslate();
    }));
}

void Shell::setFilter(std::optional<QSet<QString>> filter)
{
    // An equal filter changes nothing, so the menus and the selection are left alone. An absent
    // filter and an empty set compare as different.
    if (filter == filter_)
        return;
    filter_ = std::move(filter);
    filtered_ = filterNavSections(sections_, filter_);
    refresh();
}

// Returns null when the filter leaves no section. Otherwise the first section must hold at least
// one item.
NavItemRef Shell::firstFiltered() const
{
    if (!filtered_ || filtered_->empty())
        return nullptr;
    return filtered_->front().items.front();
}

bool Shell::isRegisterEntry(const NavItemRef& entry)
{
    return entry && entry->permission == kRegisterKey;
}

// Brings the widgets in line with filtered_, selected_, conflicts_ and collapsed_. Code that
// changes one of these calls it afterwards. It can run often, because showSelectedPage() keeps the
// page while the entry stays the same.
void Shell::refresh()
{
    // The selection is settled first, as everything below reads it. An entry the filter has
    // removed gives way to the first one left; when nothing is left, the old selection stays.
    if (NavItemRef first = firstFiltered(); first && !navSectionsContain(filtered_, selected_))
        selected_ = first;
    scope_->setSections(filtered_);
    auto onSelect = [self = QPointer<Shell>(this)](const NavItemRef& entry) {
        if (self)
            self->select(entry);
    };
    sideNav_->setMenu(filtered_, selected_, conflicts_, onSelect, collapsed_);
    // The drawer's menu is passed false for the collapsed state, so collapsing affects the side
    // navigation alone.
    drawer_->nav()->setMenu(filtered_, selected_, conflicts_, onSelect, false);
    if (sessionIndicator_)
        sessionIndicator_->setVisible(isRegisterEntry(selected_));
    showSelectedPage();
    updateNavWidth(true);
    retranslate();
}

// The page is built anew only when the entry differs from pageEntry_ or no page is set. A new
// filter, a conflict count or a collapse therefore leaves the open page, and what the user has
// typed there, in place.
void Shell::showSelectedPage()
{
    if (selected_ == pageEntry_ && scope_->page())
        return;
    pageEntry_ = selected_;
    QWidget* page = selected_->builder ? selected_->builder(container_) : new NotAvailableScreen(selected_->label);
    // The gate receives the finished register page and returns the widget to show in its stead;
    // other entries are shown without it.
    if (isRegisterEntry(selected_) && parts_.sessionGate)
        page = parts_.sessionGate(container_, page);
    scope_->setPage(page);
}

QWidget* Shell::page() const
{
    return scope_->page();
}

// A null entry is ignored. Choosing the current entry again keeps its page but still closes the
// drawer in narrow mode.
void Shell::select(const NavItemRef& entry)
{
    if (!entry)
        return;
    selected_ = entry;
    refresh();
    if (!wide_)
        drawer_->close();
}

void Shell::goToRegister()
{
    NavItemRef target;
    for (const NavSection& section : *filtered_) {
        for (const NavItemRef& item : section.items) {
            if (!target && isRegisterEntry(item))
                target = item;
        }
    }
    // A user whose menu has no register entry is taken to the first entry of the filtered menu
    // instead.
    select(target ? target : firstFiltered());
}

void Shell::toggleCollapsed()
{
    collapsed_ = !collapsed_;
    refresh();
}

void Shell::openDrawer()
{
    if (!wide_)
        drawer_->open();
}

int Shell::navWidth() const
{
    return navBox_->width();
}

// Gives the width the box should settle at: 0 in narrow mode, the full width when expanded, and
// when collapsed the compact rail, except on a home entry, where the rail disappears too. It
// depends on selected_, so a change of page can change the width.
int Shell::navTargetWidth() const
{
    if (!wide_)
        return 0;
    if (!collapsed_)
        return SideNav::kFullWidth;
    return selected_->isHome ? 0 : SideNav::kCompactWidth;
}

void Shell::updateNavWidth(bool animate)
{
    const double target = navTargetWidth();
    // Only wide mode animates. In narrow mode the target is 0 and the value jumps there, so no
    // strip of menu lingers beside the page.
    if (animate && wide_)
        navWidth_.animateTo(target, kNavAnimation, Tween::easeInOut());
    else
        navWidth_.jumpTo(target);
    applyWidth();
}

void Shell::applyWidth()
{
    const int width = qRound(navWidth_.value());
    navBox_->setFixedWidth(width);
    // Called directly because a switch between full and compact mode can come while the width is
    // still the same; no resize event would then place the navigation for its new mode.
    static_cast<NavBox*>(navBox_)->place();
    // At 0 the box and its line are hidden, so the one-pixel divider doesn't remain at the edge of
    // the page.
    navBox_->setVisible(width > 0);
    navDivider_->setVisible(width > 0);
}

void Shell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Must come before the early return below, as the drawer has to follow each change of size,
    // not just a change of mode.
    drawer_->setGeometry(rect());
    const bool wide = width() >= kWideFrom;
    if (wide == wide_)
        return;
    wide_ = wide;
    // In wide mode the side navigation shows the menu, so an open drawer would be a second copy of
    // it on top of the page.
    if (wide_)
        drawer_->close();
    updateNavWidth(false);
    retranslate();
}

void Shell::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again each time the shell is hidden and shown; the flag limits the update
    // check to the first.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    runDetached(checkForUpdateAfterFirstFrame(QPointer<Shell>(this)), QStringLiteral("update-check"));
}

QCoro::Task<> Shell::checkForUpdateAfterFirstFrame(QPointer<Shell> self)
{
    co_await nextTurn();
    if (!self || !self->parts_.checkUpdateIfDue)
        co_return;
    // The function is copied into the coroutine's frame because parts_ goes with the shell, while
    // the check may still be running.
    auto check = self->parts_.checkUpdateIfDue;
    co_await check(self->container_);
}

void Shell::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange)
        retranslate();
}

void Shell::retranslate()
{
    // Change events can arrive while the constructor is still at work. signOut_ is the last button
    // buildAppBar() makes, so once it is set the title and the other buttons exist as well.
    if (!signOut_)
        return;
    const AppLocalizations l10n = l10nOf(this);
    // Arrow-like glyphs point the other way in a right-to-left layout.
    const bool rtl = l10n.isRtl();
    if (wide_) {
        // The rail toggle's two tooltips are shown as they stand.
        leading_->setIcon(collapsed_ ? actionIcon(glyphs::menu) : actionIcon(glyphs::menuOpen, rtl));
        leading_->setToolTip(collapsed_ ? QStringLiteral("Show menu") : QStringLiteral("Hide menu"));
        titleGap_->setFixedWidth(4);
    } else {
        leading_->setIcon(actionIcon(glyphs::menu));
        // The toolkit's own text for the drawer button, in both languages.
        leading_->setToolTip(l10n.isRtl() ? QStringLiteral("فتح قائمة التنقل") : QStringLiteral("Open navigation menu"));
        titleGap_->setFixedWidth(0);
    }
    titleLabel_->setText(QStringLiteral("· ") + l10n.t(selected_->label));
    titleLabel_->setToolTip(QString());

    language_->setIcon(actionIcon(glyphs::translate));
    language_->setToolTip(l10n.t(QStringLiteral("language")));
    customerDisplay_->setIcon(actionIcon(glyphs::tv));
    customerDisplay_->setToolTip(l10n.t(QStringLiteral("Customer display")));
    lock_->setIcon(actionIcon(glyphs::lockOutline));
    lock_->setToolTip(l10n.t(QStringLiteral("Lock")));
    callRelay_->setIcon(actionIcon(glyphs::phonelinkRing));
    callRelay_->setToolTip(l10n.t(QStringLiteral("Call relay")));
    const bool full = container_.read(fullscreenProvider);
    fullscreen_->setIcon(actionIcon(full ? glyphs::fullscreenExit : glyphs::fullscreen));
    fullscreen_->setToolTip(l10n.t(full ? QStringLiteral("Exit fullscreen") : QStringLiteral("Fullscreen")));
    signOut_->setIcon(actionIcon(glyphs::logout, rtl));
    signOut_->setToolTip(l10n.t(QStringLiteral("sign_out")));
    // The buttons show only icons, so their translated tooltips double as the names for screen
    // readers. This has to follow the tooltip calls above.
    for (QToolButton* button : {language_, customerDisplay_, lock_, callRelay_, fullscreen_, signOut_})
        button->setAccessibleName(button->toolTip());
}

std::vector<QWidget*> Shell::appBarActions() const
{
    std::vector<QWidget*> actions;
    for (QWidget* widget : {static_cast<QWidget*>(language_), static_cast<QWidget*>(customerDisplay_), sessionIndicator_,
                            connectivityChip_, notificationBell_, static_cast<QWidget*>(lock_),
                            static_cast<QWidget*>(callRelay_), static_cast<QWidget*>(fullscreen_),
                            static_cast<QWidget*>(signOut_)}) {
        // isHidden() tells whether a widget was hidden explicitly, so the list is also right
        // before the shell itself is on screen, when isVisible() would be false throughout.
        if (widget && !widget->isHidden())
            actions.push_back(widget);
    }
    return actions;
}

OverlayHost* Shell::overlayHost() const
{
    return overlayHostFor(this);
}

void Shell::signOut()
{
    // Nothing is awaited: once the token is gone the root shows sign-in and
    // may take this shell down, so only the container is used from here on.
    state::Container& container = container_;
    container.notifier(selectedBranchProvider)->clear();
    container.notifier(authTokenProvider)->clear();
    container.notifier(authIdentifierProvider)->clear();
}

void Shell::toggleFullscreen()
{
    // The icon isn't changed here; it follows fullscreenProvider through the listener in watch(),
    // so a change made elsewhere updates the button too.
    runDetached(container_.notifier(fullscreenProvider)->toggle(), QStringLiteral("shell:fullscreen"));
}

QCoro::Task<> Shell::lock()
{
    return runLock(QPointer<Shell>(this));
}

// Locks the app, asking for a PIN first if none is stored. After each wait both the shell and the
// container are tested again, since either may have gone in the meantime.
QCoro::Task<> Shell::runLock(QPointer<Shell> self)
{
    if (!self)
        co_return;
    const state::WeakContainer container = self->container_.weak();
    auto pin = container->notifier(lockPinProvider);
    const bool hasPin = co_await pin->hasPin();
    if (!self || !container)
        co_return;
    if (!hasPin) {
        OverlayHost* host = self->overlayHost();
        if (!host)
            co_return;
        const std::optional<bool> set = co_await showSetPinDialog(*container, *host);
        // A dialog that ends without an answer gives nullopt, which also differs from true, so the
        // app is locked only after a PIN was reported as set.
        if (!self || !container || set != true)
            co_return;
    }
    container->notifier(appLockedProvider)->lock();
}

QCoro::Task<> Shell::openCustomerDisplay()
{
    return runCustomerDisplay(QPointer<Shell>(this));
}

// Tries a separate window first and falls back to a page inside the app when there is no window
// opener or it reports false. Token, code and language are read before the first wait, while the
// shell is known to exist.
QCoro::Task<> Shell::runCustomerDisplay(QPointer<Shell> self)
{
    if (!self)
        co_return;
    const state::WeakContainer container = self->container_.weak();
    const std::optional<QString> token = self->parts_.cartToken ? self->parts_.cartToken(*container) : std::nullopt;
    const std::optional<QString> code = container->read(tenantSlugProvider);
    const QString language = container->read(localeProvider);
    bool started = false;
    // The local copy keeps the opener alive across the wait, even if the shell and its parts_ are
    // destroyed meanwhile.
    if (auto open = self->parts_.openCustomerDisplayWindow)
        started = co_await open(token, language, code);
    if (!self || !container || started)
        co_return;
    // Looked up after the wait rather than before it, so the page goes to the host that is current
    // at that moment.
    OverlayHost* host = self->overlayHost();
    if (!host)
        co_return;
    QWidget* screen = self->parts_.customerDisplayScreen ? self->parts_.customerDisplayScreen(*container, token)
                                                         : new NotAvailableScreen(QStringLiteral("Customer display"));
    co_await host->showPage(new PageOverlay(QStringLiteral("Customer display"), screen));
}

QCoro::Task<> Shell::openCallRelaySettings()
{
    return runCallRelay(QPointer<Shell>(this));
}

QCoro::Task<> Shell::runCallRelay(QPointer<Shell> self)
{
    if (!self || !self->parts_.callRelaySettingsDialog)
        co_return;
    OverlayHost* host = self->overlayHost();
    if (!host)
        co_return;
    // A tap outside does not close it: it ends through its own actions.
    co_await host->open(self->parts_.callRelaySettingsDialog(self->container_), {.dismissible = false});
}

QCoro::Task<> Shell::openLanguageDialog()
{
    return runLanguageDialog(QPointer<Shell>(this));
}

QCoro::Task<> Shell::runLanguageDialog(QPointer<Shell> self)
{
    if (!self)
        co_return;
    co_await showLanguageDialog(self->container_, self);
}

}  // namespace tillora
