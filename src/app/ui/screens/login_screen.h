/*
 * Declares the sign-in screen, which moves between a password page, saved accounts and a PIN pad.
 * The visible stage, the typed PIN, the messages and the two progress flags are plain members of
 * the widget. The network and PIN work sits in static coroutines that receive guarded handles
 * instead of `this`, because a successful sign-in takes the user away from this screen.
 */
#pragma once

#include <optional>

#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "data/saved_user.h"
#include "state/state.h"

class QBoxLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class QVariantAnimation;

namespace tillora {

class BoxedNotice;
class OverlayHost;
class PinDots;
class PosKeypad;
class ProgressRing;
class TenantLogo;

// Signs a cashier in while a restaurant code is set and no token is held:
// by password (then offering a quick-sign-in PIN), or by tapping a saved
// account and typing its PIN, which works without the internet. Both end by
// making the cashier signed in; the root then leaves this screen.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    enum class Stage { password, accounts, pin };

    LoginScreen(state::Container& container, OverlayHost& overlays, QWidget* parent = nullptr);

    Stage stage() const { return stage_; }
    bool isBusy() const { return busy_; }
    bool isVerifying() const { return verifying_; }
    // Returns a reference to the live member, so the text changes as digits are typed and must not
    // be kept after the screen is gone.
    const QString& typedPin() const { return pin_; }
    std::optional<QString> errorText() const { return error_; }
    std::optional<QString> pinMessage() const { return pinMessage_; }

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The coroutines are static so that no hidden `this` is held across a suspension. The QPointer
    // turns null once the widget is destroyed, so self has to be checked again after each co_await
    // before a member is used.
    static QCoro::Task<> submit(QPointer<LoginScreen> self, state::WeakContainer container, QPointer<OverlayHost> overlays);
    static QCoro::Task<> verifyPin(QPointer<LoginScreen> self, state::WeakContainer container);
    // The account is taken by value, so the coroutine keeps its own copy even if selected_ changes
    // while it waits.
    static QCoro::Task<> forget(QPointer<LoginScreen> self, state::WeakContainer container,
        QPointer<OverlayHost> overlays, SavedUser account);

    void startSubmit();
    void startVerifyPin();
    void selectAccount(const SavedUser& account);
    void backToAccounts();
    void onPinDigit(const QString& digit);
    void onPinBackspace();
    void changeRestaurant();

    QList<SavedUser> accounts() const;
    std::optional<SavedUser> pinAccount() const;
    bool offline() const;
    // True while either flag is set, so a password sign-in and a PIN check both count as locked.
    bool locked() const { return busy_ || verifying_; }
    // Judged by the current height: 819 is compact and 820 is not, so a resize can change the
    // answer.
    bool compact() const { return height() < 820; }

    void buildPasswordStage();
    void buildAccountStage();
    void buildPinStage();
    void rebuildAccountCards();
    void refresh();
    void retranslate();

    // A plain reference, so the container must outlive the screen. The coroutines take a weak
    // handle instead.
    state::Container& container_;
    QPointer<OverlayHost> overlays_;
    std::vector<state::Subscription> subscriptions_;

    Stage stage_ = Stage::password;
    bool busy_ = false;
    bool addingAccount_ = false;
    // No value means there is no error, which differs from an error with empty text.
    std::optional<QString> error_;
    std::optional<SavedUser> selected_;
    QString pin_;
    std::optional<QString> pinMessage_;
    bool verifying_ = false;
    QStringList shownCards_;
    QString pinCardFor_;
    bool shownAsTiles_ = false;

    // These pointers have no initial value, so the constructor must set them before any handler
    // reads them.
    TenantLogo* logo_;
    QLabel* wordmark_;
    QPushButton* restaurant_;
    BoxedNotice* offlineNotice_;
    QLabel* sectionTitle_;
    QWidget* stages_;
    QVBoxLayout* stagesLayout_;
    QWidget* passwordPage_;
    // Password stage.
    QLineEdit* identifier_;
    QLineEdit* password_;
    QWidget* errorRow_;
    QLabel* errorLabel_;
    QPushButton* signIn_;
    ProgressRing* signInRing_;
    QLabel* signInLabel_;
    // Account stage.
    QWidget* accountArea_;
    QGridLayout* accountGrid_;
    // PIN stage.
    QWidget* pinPage_;
    QBoxLayout* pinCardSlot_;
    PinDots* pinDots_;
    QWidget* pinStatus_;
    ProgressRing* pinRing_;
    QLabel* pinStatusIcon_;
    QLabel* pinStatusText_;
    PosKeypad* keypad_;
    QVariantAnimation* keypadFade_;
    // Secondary actions.
    QBoxLayout* actions_;
    QPushButton* firstAction_;
    QPushButton* changeRestaurant_;
};

}  // namespace tillora
