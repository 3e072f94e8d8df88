#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QString>

#include "data/admin/field_type.h"
#include "json/json.h"

namespace tillora {

// One choice of a select or multiselect field: the label is shown
// translated, the value is what is stored and sent.
struct FieldOption {
    QString label;
    QString value;

    bool operator==(const FieldOption&) const = default;
};

// How a field's current value is taken from an existing row when it is not
// simply the row's entry under the field's key. Nothing (the rules below
// never give null) means "use that entry".
using FieldRead = std::function<std::optional<Json>(const Json& row)>;

// The entry `key` inside the row's `object` entry; nothing when the row has
// no such object or the entry is absent or null.
FieldRead readInside(const char* object, const char* key);
// The row's own `key` entry; nothing when absent or null.
FieldRead readEntry(const char* key);
// The first of two rules that gives something.
FieldRead readFirstOf(FieldRead first, FieldRead second);

// One field of a back-office form, described once and shared by every
// screen. Fields are in the order of the description; the defaults are what
// a field gets when its description does not set it.
struct FieldDef {
    // The JSON key in the row and the request body; dots nest it in
    // sub-objects, one level per dot ("options.paper_size").
    QString key;
    QString label;  // English source text, shown translated
    FieldType type = FieldType::text;
    std::vector<FieldOption> options;
    // For a relation field: the collection path whose records are the choices.
    std::optional<QString> relation;
    // The value of a new record, and of an edited one whose row lacks it.
    std::optional<Json> defaultValue;
    FieldRead read;
    // A blank value is refused (which kinds check it is the form's business).
    bool required = true;
    // Shown and sent only when creating (passwords).
    bool createOnly = false;
    // Hidden while typed and never shown in clear by the generic detail.
    bool obscure = false;
    // A repeater's columns.
    std::vector<FieldDef> subfields;

    // The shortcuts for common fields; what they do not name keeps its
    // default. (The relation shortcut is relationTo: C++ will not let a
    // function share the member's name.)
    static FieldDef translatable(QString key, QString label);
    static FieldDef relationTo(QString key, QString label, QString path, FieldRead read);
    static FieldDef select(QString key, QString label, std::vector<FieldOption> options, Json defaultValue);
    static FieldDef multiselect(QString key, QString label, std::vector<FieldOption> options);
    // The option values of a select-like option: key "values", optional.
    static FieldDef repeater(std::vector<FieldDef> subfields);
};

}  // namespace tillora
