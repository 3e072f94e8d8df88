#pragma once

#include <optional>
#include <vector>

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"
#include "ui/overlay/overlay_panel.h"
#include "ui/screens/customer_entry.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QStackedWidget;
class QAction;

namespace tillora {

class CustomerTile;

// The register's customer picker: the customers the till already holds (the
// configuration's list, else the cached one, with those made on this till),
// filtered on every keystroke by name or phone in any digit script. It
// attaches the picked customer, or detaches for a walk-in sale, through the
// register controller itself: the register reads the outcome from its
// state. Ends with the attached customer's map; nothing after a walk-in, a
// removal or a close.
class CustomerPickerDialog : public Overlay<Json> {
    Q_OBJECT
public:
    // What the body shows when it lists no rows.
    enum class Body { loading, offline, unavailable, empty, noMatch, rows };

    CustomerPickerDialog(state::Container& container, QString countryCode, bool requireCustomer,
                         QWidget* parent = nullptr);
    ~CustomerPickerDialog() override;

    void pick(const CustomerEntry& entry);
    void walkIn();
    void addNew();

    Body body() const { return body_; }
    bool isBusy() const { return busy_; }
    std::optional<QString> error() const { return error_; }
    // The shown rows, in order, with the entries they stand for.
    std::vector<CustomerTile*> rows() const;
    const std::vector<const CustomerEntry*>& shownEntries() const { return shown_; }
    CustomerTile* rowOf(const QString& name) const;

    QLineEdit* searchField() const { return search_; }
    QAction* clearAction() const { return clear_; }
    QPushButton* addButton() const { return add_; }
    QToolButton* closeButton() const { return close_; }
    QWidget* attachedBanner() const { return banner_; }
    QLabel* attachedName() const { return bannerName_; }
    QToolButton* removeButton() const { return remove_; }
    QLabel* requiredNote() const { return note_; }
    QLabel* errorLine() const { return errorLine_; }
    CustomerTile* walkInTile() const { return walkIn_; }
    QLabel* bodyTitle() const { return bodyTitle_; }
    QLabel* bodyLine() const { return bodyLine_; }

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    // Follows the register state and both customer sources.
    void refresh();
    // Shows the merged entries that pass the search.
    void showRows();
    void setBusy(bool busy);
    void setError(std::optional<QString> text);

    static QCoro::Task<> runPick(QPointer<CustomerPickerDialog> self, CustomerEntry entry);
    static QCoro::Task<> runWalkIn(QPointer<CustomerPickerDialog> self);
    static QCoro::Task<> runAddNew(QPointer<CustomerPickerDialog> self);

    state::Container& container_;
    QString countryCode_;
    bool requireCustomer_;
    std::vector<state::Subscription> subscriptions_;
    MergedCustomers merged_;
    const std::vector<CustomerEntry>* entries_ = nullptr;
    std::vector<const CustomerEntry*> shown_;
    std::optional<qint64> attachedId_;
    QString attachedUuid_;
    bool busy_ = false;
    std::optional<QString> error_;
    Body listBody_ = Body::loading;
    Body body_ = Body::loading;

    QLabel* title_;
    QPushButton* add_;
    QToolButton* close_;
    QLineEdit* search_;
    QAction* clear_;
    QWidget* banner_;
    QLabel* bannerTitle_;
    QLabel* bannerName_;
    QToolButton* remove_;
    QLabel* note_;
    QLabel* errorLine_;
    CustomerTile* walkIn_;
    QStackedWidget* bodyStack_;
    QLabel* bodyIcon_;
    QLabel* bodyTitle_;
    QLabel* bodyLine_;
    QVBoxLayout* list_;
    std::vector<CustomerTile*> tiles_;
};

// Opens the picker over the register (a tap beside it closes it). The
// register passes its configuration's "country_code" ("" without one).
// The answer is the attached customer's map, or nothing; the attachment has
// already happened (or failed) in the register controller by then.
QCoro::Task<std::optional<Json>> showCustomerPicker(state::Container& container, QWidget* context,
                                                    QString countryCode, bool requireCustomer = false);

}  // namespace tillora
