#pragma once

#include <functional>
#include <memory>
#include <vector>

#include <QString>

#include "data/admin/field_def.h"
#include "json/json.h"

class QWidget;

namespace tillora {

class TiloStatusChip;

// A row's text in a list (its title, its second line).
using RowText = std::function<QString(const Json& row)>;
// What stands at the end of a row in a list: a new widget, child of `parent`.
using RowTrailing = std::function<QWidget*(QWidget* parent, const Json& row)>;

// One cloud collection as the generic back-office screens show it: where it
// lives, how a row reads in a list, and the fields of its form. Built once
// and shared; nothing in it changes.
struct ResourceDef {
    // The collection path ("stock-movements"): GET, POST, PUT path/id and
    // DELETE path/id; with "-" as "_" also the stem of its permission keys.
    QString path;
    QString title;        // plural, English source text ("Stock movements")
    char16_t icon = 0;    // a glyph of the icon font, beside every row and in the menu
    RowText rowTitle;     // the row's main text and the detail's title
    RowText subtitle;     // the row's second line; empty = none
    RowTrailing trailing; // empty = nothing at the row's end
    std::vector<FieldDef> fields;  // the form, in order; empty = read-only
    bool canDelete = true;

    // The title without a last lower-case "s" ("Menus" gives "Menu", "Taxes"
    // gives "Taxe", "Printers (back office)" stays).
    QString singular() const;
    // Whether records can be added and edited: the form has fields.
    bool canWrite() const;
};

using ResourceDefRef = std::shared_ptr<const ResourceDef>;

// "Active" in the success tone or "Inactive" in the neutral one, with the
// tone's dot; the label is shown as written, not translated.
TiloStatusChip* activeChip(bool flag, QWidget* parent = nullptr);

// The trailing chip of every resource that shows its active state: the
// active chip of the row's "is_active".
QWidget* _active(QWidget* parent, const Json& row);

// A trailing plain text showing what `text` reads from the row.
RowTrailing trailingText(RowText text);

}  // namespace tillora
