#pragma once

#include <optional>
#include <vector>

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include "data/call/incoming_call.h"
#include "state/state.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tillora {

class ProgressRing;

// One order type the incoming-call screen offers.
struct CallOrderType {
    const char* id;
    const char* label;  // English, translated when shown
    char16_t glyph;
    bool needsCustomer;
};

// Delivery, pick-up, dine-in.
const std::vector<CallOrderType>& callOrderTypes();

// The ringing call over the whole window: who calls, the customer they are
// (the call's, else matched again against the register's customers at every
// refresh, so a list that loads later still matches), and a button per order
// type. A type starts that order at once for a known caller and for dine-in;
// delivery and pick-up for an unknown caller first ask the new customer's
// name. Starting attaches (or creates) the customer, sets the order type,
// clears the call, which removes this screen, and brings the register up.
class IncomingCallScreen : public QWidget {
    Q_OBJECT
public:
    IncomingCallScreen(state::Container& container, IncomingCall call, QWidget* parent = nullptr);
    ~IncomingCallScreen() override;

    // As the call view's buttons do.
    void chooseOrderType(const QString& typeId);
    void dismiss();
    // The form's button.
    void createAndStart();
    // The form's back arrow.
    void backToCall();

    const IncomingCall& call() const { return call_; }
    std::optional<Json> shownCustomer() const;
    bool isBusy() const { return busy_; }
    bool isFormShown() const { return formShown_; }
    std::optional<QString> error() const { return error_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void buildCallView(QVBoxLayout* layout);
    void buildForm(QVBoxLayout* layout);
    void refresh();
    void setBusy(bool busy);
    void failed(const QString& text, bool notice);
    QString label(const QString& typeId) const;

    static QCoro::Task<> finish(QPointer<IncomingCallScreen> self, QString typeId, std::optional<qint64> customerId,
                                std::optional<QString> customerName);
    static QCoro::Task<> createThenFinish(QPointer<IncomingCallScreen> self);

    state::Container& container_;
    IncomingCall call_;
    std::vector<state::Subscription> subscriptions_;
    bool busy_ = false;
    bool formShown_ = false;
    std::optional<QString> pendingType_;
    std::optional<QString> error_;

    QStackedWidget* views_ = nullptr;
    // The call view.
    QLabel* sourceIcon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* phone_ = nullptr;
    QWidget* knownCustomer_ = nullptr;
    QLabel* customerName_ = nullptr;
    QWidget* customerPhoneRow_ = nullptr;
    QLabel* customerPhone_ = nullptr;
    QWidget* customerAddressRow_ = nullptr;
    QLabel* customerAddress_ = nullptr;
    QWidget* unknownCustomer_ = nullptr;
    QLabel* unknownText_ = nullptr;
    QLabel* startCaption_ = nullptr;
    std::vector<QPushButton*> typeButtons_;
    QPushButton* dismiss_ = nullptr;
    // The new-customer form.
    QToolButton* back_ = nullptr;
    QLabel* formTitle_ = nullptr;
    QLabel* nameLabel_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLabel* phoneLabel_ = nullptr;
    QLineEdit* formPhone_ = nullptr;
    QLabel* addressLabel_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLabel* errorLine_ = nullptr;
    QPushButton* create_ = nullptr;
    ProgressRing* createRing_ = nullptr;
};

}  // namespace tillora
