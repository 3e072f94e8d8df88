#pragma once

#include <optional>
#include <vector>

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "state/state.h"
#include "ui/admin/nav_section.h"
#include "ui/screens/shell_slots.h"
#include "ui/widgets/tween.h"

class QLabel;
class QToolButton;
class QHBoxLayout;

namespace tillora {

class OverlayHost;
class ShellDrawer;
class ShellScope;
class SideNav;

// The frame of the signed-in till: the side navigation (a rail or full menu
// at 900 and wider, a drawer below), the app bar with the till-wide actions,
// and the page of the selected menu entry. The menu is the back-office table
// filtered by the user's permissions; exactly one entry is shown at a time.
// The root makes a new shell each time it shows it, so every shell starts on
// Home with the rail collapsed.
class Shell : public QWidget {
    Q_OBJECT
public:
    explicit Shell(state::Container& container, ShellSlots parts = defaultShellSlots(), QWidget* parent = nullptr);
    ~Shell() override;

    // Makes `entry` the page shown; below 900 wide it also closes the drawer.
    void select(const NavItemRef& entry);

    const NavItemRef& selected() const { return selected_; }
    const NavSections& sections() const { return sections_; }
    const NavSections& filtered() const { return filtered_; }
    bool isWide() const { return wide_; }
    bool isCollapsed() const { return collapsed_; }
    // The side navigation's width as drawn now, and where it is heading.
    int navWidth() const;
    int navTargetWidth() const;

    // The actions of the app bar, in their order, as widgets (the slots of
    // other subsystems included where they are set).
    std::vector<QWidget*> appBarActions() const;
    QWidget* page() const;
    SideNav* sideNav() const { return sideNav_; }
    ShellDrawer* drawer() const { return drawer_; }
    QToolButton* leadingButton() const { return leading_; }

    // The actions themselves.
    void toggleCollapsed();
    void openDrawer();
    void signOut();
    QCoro::Task<> lock();
    QCoro::Task<> openCustomerDisplay();
    QCoro::Task<> openCallRelaySettings();
    QCoro::Task<> openLanguageDialog();
    void toggleFullscreen();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<> runLock(QPointer<Shell> self);
    static QCoro::Task<> runCustomerDisplay(QPointer<Shell> self);
    static QCoro::Task<> runCallRelay(QPointer<Shell> self);
    static QCoro::Task<> runLanguageDialog(QPointer<Shell> self);
    static QCoro::Task<> checkForUpdateAfterFirstFrame(QPointer<Shell> self);

    QWidget* buildAppBar();
    QToolButton* addAction(QHBoxLayout* layout, const char* name, std::function<void()> onTap);
    void addSlot(QHBoxLayout* layout, const std::function<QWidget*(state::Container&)>& factory, const char* name,
                 QWidget** into);
    void watch();
    // The redraw: filters the menu, falls back to the first entry when the
    // selection is hidden, and brings every part up to date.
    void refresh();
    void setFilter(std::optional<QSet<QString>> filter);
    void showSelectedPage();
    void applyWidth();
    void updateNavWidth(bool animate);
    void retranslate();
    void goToRegister();
    OverlayHost* overlayHost() const;
    NavItemRef firstFiltered() const;
    static bool isRegisterEntry(const NavItemRef& entry);

    state::Container& container_;
    ShellSlots parts_;
    NavSections sections_;
    NavSections filtered_;
    std::optional<QSet<QString>> filter_ = QSet<QString>();
    NavItemRef selected_;
    NavItemRef pageEntry_;
    bool collapsed_ = true;
    bool wide_ = true;
    bool shownOnce_ = false;
    int conflicts_ = 0;

    QWidget* appBar_ = nullptr;
    QToolButton* leading_ = nullptr;
    QWidget* titleGap_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QToolButton* language_ = nullptr;
    QToolButton* customerDisplay_ = nullptr;
    QWidget* sessionIndicator_ = nullptr;
    QWidget* connectivityChip_ = nullptr;
    QWidget* notificationBell_ = nullptr;
    QToolButton* lock_ = nullptr;
    QToolButton* callRelay_ = nullptr;
    QToolButton* fullscreen_ = nullptr;
    QToolButton* signOut_ = nullptr;
    QWidget* navBox_ = nullptr;
    SideNav* sideNav_ = nullptr;
    QWidget* navDivider_ = nullptr;
    ShellScope* scope_ = nullptr;
    ShellDrawer* drawer_ = nullptr;
    Tween navWidth_;

    std::vector<state::Subscription> subscriptions_;
};

}  // namespace tillora
