#pragma once

#include <functional>
#include <vector>

#include "ui/admin/field_editor.h"

class QLabel;

namespace tillora {

class TiloPill;

// The field's label over a wrapping group of chips, one per option in
// option order, each selected when the chosen list holds its value. A tap
// hands the form a new list: the value appended, or its first occurrence
// removed, so the list keeps the order of choice; chosen values the options
// do not hold stay in it. No check. Disabled while the form saves.
class MultiselectField : public FieldEditor {
    Q_OBJECT
public:
    MultiselectField(FieldDef field, QStringList chosen, std::function<void(const QStringList&)> changed,
        QWidget* parent = nullptr);

    const QStringList& chosen() const { return chosen_; }
    // The chip of the option with `value`.
    TiloPill* chip(const QString& value) const;

protected:
    void retranslate() override;

private:
    void tap(const QString& value);

    QStringList chosen_;
    std::function<void(const QStringList&)> changed_;
    QLabel* caption_;
    std::vector<TiloPill*> chips_;
};

}  // namespace tillora
