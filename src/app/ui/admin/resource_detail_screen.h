#pragma once

#include <QPointer>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"
#include "ui/admin/resource_def.h"
#include "ui/widgets/page_overlay.h"

class QToolButton;
class QVBoxLayout;

namespace tillora {

class AppLocalizations;

// A row key as the detail's heading: every "_" a blank, the first letter of
// each word upper-cased ("created_at" reads "Created At"). Not translated.
QString _label(const QString& key);

// A row value as the detail shows it: "—" for nothing, the localised Yes or
// No, a money value's "formatted" text, a related record's name, other
// objects as "key: value" pairs, lists joined with ", " (objects in them by
// name, else by formatted text), anything else as its text.
QString _render(const Json& value, const AppLocalizations& l10n);

// The read-only page of one record of a table-driven resource, from the row
// as the list gave it (never fetched again): every entry but "id" under its
// heading, hidden fields as dots. Edit opens the form and, once it saved,
// closes this page over the reloaded list; Delete asks, deletes, and closes
// it. Each action shows only when the definition allows it and the
// signed-in user holds its key.
//
// A laid-over page (OverlayHost::showPage) that ends without a result.
class ResourceDetailScreen : public PageOverlay {
    Q_OBJECT
public:
    ResourceDetailScreen(state::Container& container, ResourceDefRef definition, Json row, QWidget* parent = nullptr);
    ~ResourceDetailScreen() override;

    // The bar's actions; hidden while not offered.
    QToolButton* editButton() const { return edit_; }
    QToolButton* deleteButton() const { return delete_; }

    // What the Edit and Delete buttons do.
    QCoro::Task<> edit();
    QCoro::Task<> confirmDelete();

protected:
    QString titleText(const AppLocalizations& l10n) const override;
    void changeEvent(QEvent* event) override;

private:
    static QCoro::Task<> runEdit(QPointer<ResourceDetailScreen> self);
    static QCoro::Task<> runDelete(QPointer<ResourceDetailScreen> self);
    bool isShown() const { return !isFinished(); }
    bool isHidden(const QString& key) const;

    void showActions();
    void fillBody();
    void retranslateDetail();

    state::Container& container_;
    ResourceDefRef definition_;
    Json row_;
    QToolButton* edit_;
    QToolButton* delete_;
    QVBoxLayout* entries_ = nullptr;
    state::Subscription permissions_;
};

// Opens the detail of `row` on the overlay host that holds `context`;
// completes when the page has closed.
QCoro::Task<> openResourceDetail(state::Container& container, QWidget* context, ResourceDefRef definition, Json row);

}  // namespace tillora
