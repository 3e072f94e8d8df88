#pragma once

#include <QPointer>
#include <QWidget>

#include "data/pos/pos_state.h"
#include "state/state.h"

class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace tillora {

class MenuPanel;
class OfflineBanner;
class PosShortcutHost;
class TotalsPanel;

// The space the register's selling layout is given, split by its width:
// from 920 the menu panel and the totals column side by side (8 around and
// between; the column 456 wide from 1440, else 420; tall from a height of
// 680), below that the totals panel alone with the menu inside it.
class RegisterLayout : public QWidget {
    Q_OBJECT
public:
    RegisterLayout(MenuPanel* menu, TotalsPanel* totals, QWidget* parent = nullptr);

    // Hands the state to the totals panel with the flags of the layout.
    void showState(const PosState& state);
    bool isWide() const { return wide_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void arrange();

    MenuPanel* menu_;
    TotalsPanel* totals_;
    std::optional<PosState> state_;
    bool wide_ = false;
    bool arranged_ = false;
};

// The register: the selling screen, or while it loads a progress ring, when
// it failed the error with "Retry", and offline without a cached
// configuration the simple offline page. Offline, an amber banner stands
// across the top. It watches the register controller and shows each new
// cart error once as a notice.
class PosScreen : public QWidget {
    Q_OBJECT
public:
    enum class View { loading, failed, offlinePanel, selling };

    explicit PosScreen(state::Container& container, QWidget* parent = nullptr);

    View view() const { return view_; }
    MenuPanel* menuPanel() const { return menu_; }
    TotalsPanel* totalsPanel() const { return totals_; }
    RegisterLayout* registerLayout() const { return layout_; }
    OfflineBanner* offlineBanner() const { return banner_; }
    PosShortcutHost* shortcutHost() const { return shortcutHost_; }
    QPushButton* retryButton() const { return retry_; }
    QString failureText() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void showValue(const state::AsyncValue<PosState>& value);
    void noticeError(const state::AsyncValue<PosState>* previous, const state::AsyncValue<PosState>& next);
    void retranslate();

    state::Container& container_;
    state::Subscription stateSubscription_;
    View view_ = View::loading;
    QStackedLayout* pages_;
    QWidget* loading_;
    QWidget* failed_;
    QLabel* failure_;
    QPushButton* retry_;
    QPointer<QWidget> offlinePanel_;
    QWidget* selling_;
    OfflineBanner* banner_;
    MenuPanel* menu_;
    TotalsPanel* totals_;
    RegisterLayout* layout_;
    PosShortcutHost* shortcutHost_;
};

}  // namespace tillora
