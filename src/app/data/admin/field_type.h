#pragma once

#include <QString>

namespace tillora {

// The kinds of value a back-office form field holds, each with its own
// editor. The order is fixed: stored forms and tests refer to the index.
enum class FieldType {
    text,          // one-line text (hidden while typed when obscure)
    translatable,  // object of language code to text ("en", "ar")
    number,
    boolean,       // a switch
    select,        // one option value
    relation,      // the id of a record of the field's relation path
    multiselect,   // a list of option values
    repeater,      // a list of objects keyed by the subfields' keys
};

// "text", "translatable", "number", "bool", "select", "relation",
// "multiselect", "repeater".
QString toString(FieldType type);

}  // namespace tillora
