#pragma once

#include <map>
#include <optional>
#include <vector>

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"
#include "ui/admin/resource_def.h"
#include "ui/widgets/busy_button.h"
#include "ui/widgets/page_overlay.h"
#include "ui/widgets/unsaved_changes_dialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace tillora {

class FieldEditor;
class ProgressRing;

// The one page that creates and edits a record of a table-driven resource:
// one editor per field of the definition, checks only when saving, a POST
// (new record) or a PUT of path/id (edit) of the body the fields make, and
// the cloud's field messages when it refuses. An edit starts from the row
// as the list gave it and never reloads it.
//
// It is a laid-over page (OverlayHost::showPage) that ends with true after a
// successful save, and without a result when left in any other way. Going
// back while it holds changes (the back arrow, Escape) asks first.
class ResourceFormScreen : public PageOverlay {
    Q_OBJECT
public:
    // `row` absent: a new record.
    ResourceFormScreen(state::Container& container, ResourceDefRef definition, std::optional<Json> row = std::nullopt,
        QWidget* parent = nullptr);
    ~ResourceFormScreen() override;

    bool isEdit() const { return row_.has_value(); }
    // The request body the fields make now.
    Json payload() const;
    // The body differs from the one at open (compared as JSON text).
    bool isDirty() const { return dirty_; }
    bool isBusy() const { return busy_; }
    bool isLeaving() const { return leave_.isOpen(); }
    // The last failed save's message; empty when none shows.
    QString errorText() const;

    // The editor of the field with `key`, when it is shown.
    FieldEditor* editor(const QString& key) const;
    QPushButton* submitButton() const { return submit_; }

    // The save: the checks, then the request; on success the held pages of
    // every collection are invalidated and the page ends with true.
    QCoro::Task<> submit();

    // Back: at once when clean; when dirty, the unsaved-changes question.
    void requestBack() override;

protected:
    QString titleText(const AppLocalizations& l10n) const override;
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> runSubmit(QPointer<ResourceFormScreen> self);
    bool isShown() const { return !isFinished(); }

    void open();
    FieldEditor* makeEditor(const FieldDef& field);
    bool isShownField(const FieldDef& field) const { return !(isEdit() && field.createOnly); }
    void recheckDirty();
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void retranslateForm();

    state::Container& container_;
    ResourceDefRef definition_;
    std::optional<Json> row_;

    // What the page keeps per field, by key.
    std::map<QString, QLineEdit*> textControllers_;  // text, number, and translatable English
    std::map<QString, QLineEdit*> arabicControllers_;
    std::map<QString, Json> localeMaps_;
    std::map<QString, bool> boolValues_;
    std::map<QString, std::optional<QString>> choiceValues_;
    std::map<QString, QStringList> multiValues_;
    std::map<QString, Json> repeaterRows_;

    bool busy_ = false;
    std::optional<QString> error_;
    bool dirty_ = false;
    LeaveQuestion leave_;
    std::string pristine_;

    std::vector<FieldEditor*> editors_;
    QVBoxLayout* column_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    BusyButton* submit_ = nullptr;
};

// Opens the form on the overlay host that holds `context` (the root one when
// none does); true when a record was saved.
QCoro::Task<bool> openResourceForm(state::Container& container, QWidget* context, ResourceDefRef definition,
    std::optional<Json> row = std::nullopt);

}  // namespace tillora
