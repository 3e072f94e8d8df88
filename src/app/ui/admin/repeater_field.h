#pragma once

#include <functional>
#include <map>
#include <vector>

#include "json/json.h"
#include "state/state.h"
#include "ui/admin/field_editor.h"

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tillora {

class RelationField;

// Rows of values, one card per row with a cell per subfield and a remove
// button, and an "Add" button in the header. The editor works on its own
// copy of the rows, made when it opens; each row keeps an identity that is
// never handed out again, so a row keeps its inputs when another goes.
// Every change hands the form the rows as `emitRepeaterRows` gives them.
// Only relation cells of required subfields check anything. Disabled as a
// whole while the form saves.
class RepeaterField : public FieldEditor {
    Q_OBJECT
public:
    RepeaterField(state::Container& container, FieldDef field, const Json& rows,
        std::function<void(const Json&)> changed, QWidget* parent = nullptr);

    // The identities of the rows, in row order.
    const std::vector<int>& rowKeys() const { return keys_; }
    // The card of the row with identity `key` ("repeater.<field>.<key>").
    QFrame* card(int key) const;
    QPushButton* addButton() const { return add_; }

    void addRow();
    void removeRow(int key);

    // Runs the checks of the relation cells (each shows its own message).
    bool validate() override;

protected:
    void retranslate() override;

private:
    QFrame* makeCard(int key);
    QWidget* makeCell(int key, size_t index);
    Json& rowOf(int key);
    void emitRows();

    state::Container& container_;
    std::function<void(const Json&)> changed_;
    std::vector<Json> rows_;
    std::vector<int> keys_;
    int nextKey_ = 0;
    std::map<int, QFrame*> cards_;
    QLabel* title_;
    QPushButton* add_;
    QLabel* empty_;
    QVBoxLayout* rowsLayout_;
};

// What a repeater hands the form: one new object per row holding exactly the
// subfields' keys (any other entry, such as "id", is dropped), each value
// converted by its subfield's type: a number's text as an integer or a
// decimal number when it reads as one, a relation's as an integer when it
// is one (else either as it stands), a translatable one as a language map,
// anything else as it stands (null when absent).
Json emitRepeaterRows(const std::vector<FieldDef>& subfields, const std::vector<Json>& rows);

}  // namespace tillora
