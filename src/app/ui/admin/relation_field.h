#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "data/admin/resource_page.h"
#include "ui/admin/field_editor.h"

class QComboBox;
class QLabel;
class QProgressBar;

namespace tillora {

// A drop-down of the records of the field's relation path, from the shared
// page cache (the first page without a search, as the related list shows
// it, and then every further page the cloud says there is). Choosing hands
// the record's id, as text, to `changed`; nothing else does.
//
// Its check, only when required: once every page has arrived, the value
// must be one of the offered ids ("<label> is required"). While the pages
// load, a stored value counts as chosen; while the first one loads or when
// any fails ("Could not load options") there is no check, and a save sends
// the value the form holds.
class RelationField : public FieldEditor {
    Q_OBJECT
public:
    enum class Load {
        loading,  // the first page has not arrived
        partial,  // some pages shown, further ones on their way
        loaded,   // every page shown
        failed,   // a page failed to load
    };

    RelationField(state::Container& container, FieldDef field, std::optional<QString> value,
        std::function<void(const QString&)> changed, QWidget* parent = nullptr);

    Load load() const { return load_; }
    // The offered ids, in page order.
    QStringList choiceIds() const;
    QComboBox* combo() const { return combo_; }
    const std::optional<QString>& value() const { return value_; }

protected:
    QStringList check() const override;
    void retranslate() override;

private:
    struct Choice {
        QString id;
        QString label;
        bool operator==(const Choice&) const = default;
    };

    void follow(qint64 page);
    void refresh();
    void showChoices();

    state::Container& container_;
    QString path_;
    std::optional<QString> value_;
    std::function<void(const QString&)> changed_;
    // One per page followed, from page 1.
    std::vector<state::Subscription> pages_;
    std::vector<Choice> choices_;
    Load load_ = Load::loading;
    QLabel* caption_;
    QComboBox* combo_;
    QProgressBar* progress_;
    QLabel* failure_;
};

// How a related record is named in the drop-down: its "name", else its
// "display_name", else its "reference_no", else "#" and its id.
QString relationLabel(const Json& record);

}  // namespace tillora
