#pragma once

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"
#include "ui/overlay/overlay_panel.h"
#include "ui/screens/pos_tables_screen/table_actions.h"

class QAbstractButton;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tillora {

class TableOrderBlock;

// One table as the cloud describes it: status, floor, zone, seats and
// waiter, the merge it belongs to and its open order, with the table
// actions its status and flags allow. Every action goes to the cloud
// through the register controller, then the plan and this table are
// loaded again and a notice says how it went. A tap on another member of
// the merge shows that table instead.
class TableDetailDialog : public Overlay<bool> {
    Q_OBJECT
public:
    enum class View { loading, failed, detail };

    TableDetailDialog(state::Container& container, qint64 tableId, QString name, QWidget* parent = nullptr);

    qint64 tableId() const { return tableId_; }
    View view() const { return view_; }
    bool isBusy() const { return busy_; }
    // The header's name and status as shown.
    QString titleText() const;
    QString statusText() const;
    // The body's information pairs, label then value, as shown.
    QStringList infoTexts() const;
    // nullptr when the action is not offered.
    QPushButton* actionButton(tables::TableAction action) const;
    // The action buttons' texts in the order shown.
    QStringList actionTexts() const;
    // The members' chips of the current merge, in list order.
    const std::vector<QAbstractButton*>& mergeChips() const { return mergeChips_; }
    TableOrderBlock* orderBlock() const { return order_; }
    QLabel* failureLabel() const { return failure_; }
    QProgressBar* busyBar() const { return busyBar_; }

    // Shows the detail of another table (a member of the merge).
    void showTable(qint64 tableId, const QString& name);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    using Operation = std::function<QCoro::Task<>()>;
    // A table action: busy meanwhile; the plan and this table loaded again;
    // closed (unless `close` is off) with the green notice, or the red one.
    static QCoro::Task<> act(QPointer<TableDetailDialog> self, Operation operation, QString success, bool close);
    // Pay, serve and split: the same, always closing once it worked.
    static QCoro::Task<> run(QPointer<TableDetailDialog> self, Operation operation, QString success);
    // The item chosen on a picker sheet over the dialog; nothing when it
    // was closed or the dialog has gone.
    static QCoro::Task<std::optional<Json>> pick(QPointer<TableDetailDialog> self, QString title, std::vector<Json> items);
    static QCoro::Task<> chooseWaiter(QPointer<TableDetailDialog> self);
    static QCoro::Task<> chooseMoveTarget(QPointer<TableDetailDialog> self);
    static QCoro::Task<> confirmSplit(QPointer<TableDetailDialog> self);
    static QCoro::Task<> openMerge(QPointer<TableDetailDialog> self);
    static QCoro::Task<> pay(QPointer<TableDetailDialog> self);
    void trigger(tables::TableAction action);
    void serve();
    void start(QCoro::Task<> task, const char* what);

    void watch();
    void showValue(const state::AsyncValue<Json>& value);
    void showLoading();
    void showFailure(std::exception_ptr error);
    void showDetail(const Json& reply);
    void setHeader(const QString& name, const Json& status, const Json& shape, bool known);
    void setBody(QWidget* body);
    void setBusy(bool busy);
    const Json& table() const;
    int windowWidth() const;
    bool wideBody() const;

    state::Container& container_;
    qint64 tableId_;
    QString name_;
    bool busy_ = false;
    View view_ = View::loading;
    bool builtWide_ = true;
    Json reply_ = Json::object();
    state::Subscription detailWatch_;

    QWidget* header_;
    QWidget* headerTile_;
    QLabel* headerIcon_;
    QLabel* title_;
    QWidget* statusLine_;
    QLabel* statusName_;
    QWidget* statusDot_ = nullptr;
    QProgressBar* busyBar_;
    QScrollArea* scroll_;
    QLabel* failure_ = nullptr;
    std::map<tables::TableAction, QPushButton*> actions_;
    std::vector<QAbstractButton*> mergeChips_;
    QStringList infoTexts_;
    TableOrderBlock* order_ = nullptr;
};

// Opens the detail of a table over `context`'s window and returns at once.
void showTableDetail(state::Container& container, QWidget* context, qint64 tableId, const QString& name);

}  // namespace tillora
