#pragma once

#include <optional>
#include <vector>

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"
#include "ui/overlay/overlay_panel.h"

class QComboBox;
class QLabel;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;

namespace tillora {

class FlowLayout;

namespace tables {

// One entry of the merge meta's `types` or `tables`.
struct MergeOption {
    QString id;
    QString name;
};
// The object entries of `list`, in order; an id or name that is not text
// is written as its JSON text (an absent one reads "null").
std::vector<MergeOption> mergeOptions(const Json& list);

}  // namespace tables

// Joins the table with other tables of the branch: the cloud offers the
// merge types and the tables that may join; the staff choose one type and
// at least one table; the merge goes with the register's branch, register
// and cash session. Ends with true once merged, else with nothing.
class MergeTableDialog : public Overlay<bool> {
    Q_OBJECT
public:
    MergeTableDialog(state::Container& container, qint64 tableId, QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    bool isSubmitting() const { return submitting_; }
    // The failed meta load's text; empty otherwise.
    QString errorText() const { return error_; }
    QComboBox* typeBox() const { return types_; }
    // The table chips as shown now (made again on every tick).
    const std::vector<QPushButton*>& tableChips() const { return chips_; }
    // The chosen tables in the order they were ticked.
    const std::vector<qint64>& chosenTables() const { return chosen_; }
    std::optional<QString> chosenType() const { return chosenType_; }
    QPushButton* mergeButton() const { return merge_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* retryButton() const { return retry_; }
    QLabel* emptyText() const { return empty_; }

    // Loads the merge meta again.
    void retry();
    bool mayDismiss() const override { return !submitting_; }
    QSize sizeHint() const override;

private:
    static QCoro::Task<> load(QPointer<MergeTableDialog> self);
    static QCoro::Task<> submit(QPointer<MergeTableDialog> self);
    void showMeta(const Json& meta);
    void showState();
    void showChips();
    void toggle(qint64 tableId, bool on);
    void refreshButtons();

    state::Container& container_;
    qint64 tableId_;
    bool loading_ = true;
    bool submitting_ = false;
    QString error_;
    std::vector<tables::MergeOption> typeOptions_;
    std::vector<tables::MergeOption> tableOptions_;
    std::optional<QString> chosenType_;
    std::vector<qint64> chosen_;

    QStackedLayout* views_;
    QWidget* spinner_;
    QWidget* failed_;
    QLabel* failure_;
    QPushButton* retry_;
    QWidget* form_;
    QComboBox* types_;
    QLabel* empty_;
    QWidget* chipArea_;
    FlowLayout* chipFlow_;
    std::vector<QPushButton*> chips_;
    QPushButton* cancel_;
    QPushButton* merge_;
    QWidget* mergeRing_;
};

}  // namespace tillora
