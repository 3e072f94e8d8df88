#pragma once

#include <optional>

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "data/remote/api_exception.h"
#include "json/json.h"
#include "state/state.h"
#include "ui/overlay/overlay_panel.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace tillora {

class BusyButton;

// The first thing wrong with a new customer's name, country and phone (the
// phone already normalised and trimmed), as its English message; nothing
// when they can be saved. The name is tested first.
std::optional<QString> newCustomerProblem(const QString& name, const QString& iso, const QString& phone);
// Whether the cloud refused the customer because another one has the phone
// (a 422 whose "phone" messages say so, in English or Arabic).
bool isDuplicatePhoneRefusal(const ApiException& failure);
// What the dialog says when the cloud did not save the customer (English
// for the fixed texts; the cloud's own message otherwise).
QString customerSaveErrorText(const ApiException& failure);

// A new customer: name, phone with its country, optional address and, where
// the branch has delivery zones, an optional zone. Saving creates the
// customer through the register controller (in the cloud online, on this
// till offline) and attaches it to the sale. When the cloud says the phone
// is taken, "Use existing customer" finds that customer (among those the
// till knows, then by a cloud search) and attaches it instead. Ends with
// the customer's map; nothing when cancelled. No screen edits an existing
// customer.
class AddCustomerDialog : public Overlay<Json> {
    Q_OBJECT
public:
    AddCustomerDialog(state::Container& container, QString countryCode, QWidget* parent = nullptr);
    ~AddCustomerDialog() override;

    void save();
    void cancel();
    void useExisting();
    void pickCountry();

    // Escape and the barrier: while saving nothing, else as Cancel.
    void requestDismiss() override;
    bool mayDismiss() const override { return !saving_; }

    QString iso() const { return iso_; }
    std::optional<qint64> zoneId() const { return zoneId_; }
    bool isSaving() const { return saving_; }
    bool isLookingUp() const { return lookingUp_; }
    bool isDuplicatePhone() const { return duplicatePhone_; }
    std::optional<QString> error() const { return error_; }
    std::optional<QString> hint() const { return hint_; }
    bool isDirty() const;

    QLineEdit* nameField() const { return name_; }
    QLineEdit* phoneField() const { return phone_; }
    QPlainTextEdit* addressField() const { return address_; }
    QComboBox* zoneChooser() const { return zone_; }
    QToolButton* countryButton() const { return country_; }
    QLabel* countryLabel() const { return countryText_; }
    QWidget* messageBox() const { return message_; }
    BusyButton* useExistingButton() const { return useExisting_; }
    QPushButton* cancelButton() const { return cancel_; }
    BusyButton* saveButton() const { return save_; }

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void redraw();
    Json countries() const;
    Json zones() const;

    static QCoro::Task<> runSave(QPointer<AddCustomerDialog> self);
    static QCoro::Task<> runCancel(QPointer<AddCustomerDialog> self);
    static QCoro::Task<> runUseExisting(QPointer<AddCustomerDialog> self);
    static QCoro::Task<> runPickCountry(QPointer<AddCustomerDialog> self);
    static QCoro::Task<std::optional<Json>> findExisting(QPointer<AddCustomerDialog> self, QString typed);

    state::Container& container_;
    QString iso_;
    std::optional<qint64> zoneId_;
    bool saving_ = false;
    std::optional<QString> error_;
    bool duplicatePhone_ = false;
    bool lookingUp_ = false;
    std::optional<QString> hint_;
    bool cancelling_ = false;

    QLabel* title_;
    QLabel* required_;
    QLabel* nameLabel_;
    QLineEdit* name_;
    QLabel* phoneLabel_;
    QToolButton* country_;
    QLabel* countryText_;
    QLineEdit* phone_;
    QLabel* addressLabel_;
    QPlainTextEdit* address_;
    QLabel* addressLine_;
    QWidget* zoneBlock_;
    QLabel* zoneLabel_;
    QComboBox* zone_;
    QLabel* zoneLine_;
    QWidget* message_;
    QLabel* errorText_;
    QLabel* hintText_;
    BusyButton* useExisting_;
    QPushButton* cancel_;
    BusyButton* save_;
};

}  // namespace tillora
