#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>

#include "json/json.h"
#include "state/state.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace tillora {

class CrossFade;
class OverlayHost;

// What the customer sees of the till's cart: the basket while it has lines,
// else the welcome page with promotion slides, and the pairing prompt while
// no cart token or no restaurant is known. The token is the given one, else
// the register's cart token read once; a code typed in the prompt replaces
// it. Full screen while shown. With `showOpenButton` (the back office's
// page) a floating button opens it as a process of its own.
class CustomerDisplayScreen : public QWidget {
    Q_OBJECT
public:
    CustomerDisplayScreen(state::Container& container, std::optional<QString> cartToken, bool showOpenButton,
                          QWidget* parent = nullptr);
    ~CustomerDisplayScreen() override;

    const std::optional<QString>& tokenInUse() const { return token_; }
    bool showsPairPrompt() const;
    // The basket or idle page now shown (nullptr on the prompt).
    QWidget* livePage() const;

    // The prompt's submit: the text becomes the token in use.
    void submitCode(const QString& code);
    // The open button's action.
    void openInNewWindow();

    static constexpr int kFadeMs = 350;

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void snapshotArrived(const Json* snapshot);
    void retranslate();
    void placeOpenButton();
    void setFullScreen(bool wanted);

    state::Container& container_;
    std::optional<QString> token_;
    bool showOpenButton_;
    QStackedLayout* pages_;
    QWidget* prompt_;
    QLabel* promptTitle_;
    QLabel* promptText_;
    QLabel* fieldLabel_;
    QLineEdit* field_;
    QPushButton* connect_;
    CrossFade* live_;
    QPushButton* open_ = nullptr;
    std::optional<Json> snapshot_;
    state::Subscription feed_;
    state::Subscription base_;
    bool enteredFullScreen_ = false;
};

// The whole application of a customer display process: its container, the
// theme, the language of the language holder, the title "Tillora", and the
// display for the launch's cart token as its only page.
class CustomerDisplayApp : public QWidget {
    Q_OBJECT
public:
    CustomerDisplayApp(QString cartToken, std::vector<state::Override> overrides, QWidget* parent = nullptr);
    ~CustomerDisplayApp() override;

    state::Container& container() { return *container_; }
    CustomerDisplayScreen* screen() const { return screen_; }

private:
    std::unique_ptr<state::Container> container_;
    OverlayHost* overlays_;
    CustomerDisplayScreen* screen_;
    state::Subscription language_;
};

}  // namespace tillora
