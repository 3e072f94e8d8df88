/*
 * Edits a list of rows as a stack of cards and reports the whole list through a callback after
 * each edit. The rows and their keys sit in two parallel vectors that must change together, while
 * a map leads from key to card. Input handlers capture the key and look the row up again when they
 * fire, so they still find it after earlier rows have gone. Cells write text or language maps into
 * the working copy, and the conversion to typed values happens only on the way out. Captions stay
 * blank until `retranslate` runs, so it must follow every card that is made.
 */
#include "ui/admin/repeater_field.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/admin/value_text.h"
#include "ui/admin/form_number.h"
#include "ui/admin/lang_tag.h"
#include "ui/admin/locale_map.h"
#include "ui/admin/relation_field.h"
#include "ui/admin/select_field.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

// A cell's caption keeps its source pieces, so a language change can
// translate them again.
const char* const kCaptionParts = "captionParts";
// Set on a select cell's combo: the position of its subfield in `field().subfields`, from which
// `retranslate` finds the options to label again. A combo without it is left alone.
const char* const kSubfieldIndex = "subfieldIndex";

// The entry as text; empty when absent or null.
QString entryText(const Json& row, const QString& key)
{
    // The temporary UTF-8 string lives until this statement ends, long enough for the lookup.
    const Json& entry = jsonMember(row, toUtf8(key).c_str());
    return entry.is_null() ? QString() : valueText(entry);
}

// `code` is both the key in the language map and the end of the input's object name; `label` is a
// caption piece to translate; `tag` is not ASCII, so it is read as UTF-8.
struct Language {
    const char* code;
    const char* label;
    const char* tag;
};
// The languages of a translatable cell, in this order.
constexpr Language kLanguages[] = {{"ar", "Arabic", "ع"}, {"en", "English", "EN"}};

}  // namespace

// Leaves the given rows untouched, so the inputs keep what was typed. With one number subfield
// "price", the row {"id": 7, "price": "2.5"} goes out as {"price": 2.5}.
Json emitRepeaterRows(const std::vector<FieldDef>& subfields, const std::vector<Json>& rows)
{
    Json list = Json::array();
    for (const Json& row : rows) {
        Json out = Json::object();
        for (const FieldDef& subfield : subfields) {
            const std::string key = toUtf8(subfield.key);
            const Json& entry = jsonMember(row, key.c_str());
            switch (subfield.type) {
            case FieldType::number: {
                // Goes through text first, so a stored 5 and a typed "5" take the same path. Text
                // that is no number goes out unchanged instead of being lost.
                const std::optional<Json> number = readFormNumber(entryText(row, subfield.key));
                out[key] = number ? *number : entry;
                break;
            }
            case FieldType::relation: {
                // The relation cell stores the chosen id as text; "12" becomes 12 here, and an id
                // that is not an integer stays text.
                const std::optional<qint64> id = readFormInteger(entryText(row, subfield.key));
                out[key] = id ? Json(*id) : entry;
                break;
            }
            case FieldType::translatable:
                out[key] = readLocaleMap(entry);
                break;
            default:
                out[key] = entry;
                break;
            }
        }
        list.push_back(std::move(out));
    }
    return list;
}

RepeaterField::RepeaterField(state::Container& container, FieldDef field, const Json& rows,
    std::function<void(const Json&)> changed, QWidget* parent)
    : FieldEditor(std::move(field), parent),
      container_(container),
      changed_(std::move(changed)),
      title_(new QLabel),
      add_(new QPushButton),
      empty_(new QLabel),
      rowsLayout_(new QVBoxLayout)
{
    // The parameter `field` has been moved into the base by now and hides the accessor of that
    // name, hence `this->field()`.
    const QString name = QStringLiteral("repeater.") + this->field().key;
    auto* header = new QHBoxLayout;
    title_->setTextFormat(Qt::PlainText);
    TilloraType::brand(15, {.color = colors::color(colors::ink), .weight = 600}).applyTo(title_);
    header->addWidget(title_, 1);
    add_->setObjectName(name + QStringLiteral(".add"));
    add_->setProperty("variant", QStringLiteral("text"));
    add_->setIcon(glyphIcon(glyphs::add, colors::color(colors::primary)));
    connect(add_, &QPushButton::clicked, this, &RepeaterField::addRow);
    header->addWidget(add_);
    body()->addLayout(header);

    empty_->setObjectName(name + QStringLiteral(".empty"));
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(empty_);
    body()->addWidget(empty_);
    rowsLayout_->setContentsMargins(0, 0, 0, 0);
    rowsLayout_->setSpacing(10);
    body()->addLayout(rowsLayout_);

    // The working copy, made once: later values from the form do not replace it.
    if (rows.is_array()) {
        // A row that is no object becomes an empty one, so cells can store entries by key. Row and
        // key must both be in place before `makeCard`, whose cells read the row through `rowOf`.
        // Three rows get the keys 0, 1 and 2.
        for (const Json& row : rows) {
            rows_.push_back(row.is_object() ? row : Json::object());
            keys_.push_back(nextKey_++);
            rowsLayout_->addWidget(makeCard(keys_.back()));
        }
    }
    empty_->setVisible(rows_.empty());
    retranslate();
}

// Null for an unknown key, and for a removed row at once, even while its card still waits to be
// deleted.
QFrame* RepeaterField::card(int key) const
{
    const auto found = cards_.find(key);
    return found == cards_.end() ? nullptr : found->second;
}

void RepeaterField::addRow()
{
    // A new row is empty: the subfields' defaults are not applied.
    rows_.push_back(Json::object());
    keys_.push_back(nextKey_++);
    QFrame* made = makeCard(keys_.back());
    rowsLayout_->addWidget(made);
    empty_->setVisible(false);
    // The new card's captions and tooltip have no text before this.
    retranslate();
    emitRows();
}

// An unknown key changes nothing and reports nothing. With keys 0, 1, 2, removing 1 leaves 0 and
// 2, and the next row added gets 3.
void RepeaterField::removeRow(int key)
{
    const auto at = std::find(keys_.begin(), keys_.end(), key);
    if (at == keys_.end())
        return;
    // The row goes first: its position is worked out from `at`, which erasing from `keys_`
    // invalidates.
    rows_.erase(rows_.begin() + (at - keys_.begin()));
    keys_.erase(at);
    if (QFrame* gone = card(key)) {
        cards_.erase(key);
        // The click comes from a button inside this card, so deleting the card here would destroy
        // the sender during its own signal. It is hidden now and deleted once control is back in
        // the event loop.
        gone->hide();
        gone->deleteLater();
    }
    empty_->setVisible(rows_.empty());
    emitRows();
}

// `key` must belong to a present row, as there is no fallback. The reference holds only until a
// row is added or removed.
Json& RepeaterField::rowOf(int key)
{
    const auto at = std::find(keys_.begin(), keys_.end(), key);
    return rows_[size_t(at - keys_.begin())];
}

// Converts all rows again on each change, keystrokes included. Callers update `rows_` first, since
// this reads it.
void RepeaterField::emitRows()
{
    if (changed_)
        changed_(emitRepeaterRows(field().subfields, rows_));
}

QFrame* RepeaterField::makeCard(int key)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("repeater.%1.%2").arg(field().key).arg(key));
    card->setProperty("tilloraRole", QStringLiteral("rowCard"));
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(12, 10, 8, 10);
    layout->setSpacing(8);
    auto* cells = new QVBoxLayout;
    cells->setSpacing(6);
    for (size_t index = 0; index < field().subfields.size(); ++index)
        cells->addWidget(makeCell(key, index));
    layout->addLayout(cells, 1);
    auto* remove = new QToolButton;
    remove->setObjectName(card->objectName() + QStringLiteral(".remove"));
    remove->setAutoRaise(true);
    remove->setIcon(glyphIcon(glyphs::close, colors::color(colors::error)));
    remove->setIconSize(QSize(20, 20));
    remove->setMinimumSize(40, 40);
    remove->setCursor(Qt::PointingHandCursor);
    connect(remove, &QToolButton::clicked, this, [this, key] { removeRow(key); });
    layout->addWidget(remove, 0, Qt::AlignTop);
    cards_[key] = card;
    return card;
}

QWidget* RepeaterField::makeCell(int key, size_t index)
{
    const FieldDef& subfield = field().subfields[index];
    const QString name = QStringLiteral("repeater.%1.%2.%3").arg(field().key).arg(key).arg(subfield.key);
    // Used only while the cell is built. The handlers below must not keep it, because adding a row
    // can move the vector's storage.
    const Json& row = rowOf(key);
    auto caption = [](const QStringList& parts) {
        QLabel* label = makeCaption();
        label->setProperty(kCaptionParts, parts);
        return label;
    };
    auto* cell = new QWidget;
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(3);

    switch (subfield.type) {
    case FieldType::select: {
        const QString stored = entryText(row, subfield.key);
        auto* combo = makeOptionCombo(subfield.options, stored.isEmpty() ? std::nullopt : std::optional(stored),
            [this, key, subkey = toUtf8(subfield.key)](const QString& value) {
                rowOf(key)[subkey] = toUtf8(value);
                emitRows();
            });
        combo->setObjectName(name);
        combo->setProperty(kSubfieldIndex, int(index));
        layout->addWidget(caption({subfield.label}));
        layout->addWidget(combo);
        break;
    }
    case FieldType::translatable: {
        const Json map = readLocaleMap(jsonMember(row, toUtf8(subfield.key).c_str()));
        for (const Language& language : kLanguages) {
            auto* input = new QLineEdit(localeEntry(map, language.code));
            input->setObjectName(name + u'.' + QLatin1String(language.code));
            // Connected after the initial text is set, so opening the editor reports no change.
            // Capturing `code` as a pointer is fine, as it points to a string literal.
            connect(input, &QLineEdit::textChanged, this,
                [this, key, subkey = toUtf8(subfield.key), code = language.code](const QString& text) {
                    Json& entry = rowOf(key)[subkey];
                    // Read afresh on each edit, so typing in one language keeps the other's latest
                    // text.
                    Json languages = readLocaleMap(entry);
                    // A cleared or blank input removes its language instead of storing an empty
                    // text: clearing English in {"ar": …, "en": "Large"} leaves only "ar".
                    if (const QString trimmed = text.trimmed(); trimmed.isEmpty())
                        languages.erase(std::string(code));
                    else
                        languages[code] = toUtf8(trimmed);
                    entry = std::move(languages);
                    emitRows();
                });
            layout->addWidget(caption({subfield.label, QStringLiteral(" — "), QString::fromLatin1(language.label)}));
            layout->addWidget(
                languageInputRow(input, QString::fromUtf8(language.tag), qstrcmp(language.code, "ar") == 0));
        }
        break;
    }
    case FieldType::relation: {
        const QString stored = entryText(row, subfield.key);
        // This editor has a caption of its own, so none is added here as for the other cells.
        auto* relation = new RelationField(container_, subfield, stored.isEmpty() ? std::nullopt : std::optional(stored),
            [this, key, subkey = toUtf8(subfield.key)](const QString& id) {
                rowOf(key)[subkey] = toUtf8(id);
                emitRows();
            });
        relation->setObjectName(name);
        layout->addWidget(relation);
        break;
    }
    // Every other type gets a plain line of text. A number is stored as typed and converted only
    // in `emitRepeaterRows`, so half-typed input is not rewritten under the cursor.
    default: {
        auto* input = new QLineEdit(entryText(row, subfield.key));
        input->setObjectName(name);
        // Only a hint for on-screen keyboards; it does not keep letters out.
        if (subfield.type == FieldType::number)
            input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        connect(input, &QLineEdit::textChanged, this, [this, key, subkey = toUtf8(subfield.key)](const QString& text) {
            rowOf(key)[subkey] = toUtf8(text);
            emitRows();
        });
        layout->addWidget(caption({subfield.label}));
        layout->addWidget(input);
        break;
    }
    }
    return cell;
}

bool RepeaterField::validate()
{
    // Each failing relation cell shows its own message under itself.
    bool passed = true;
    // `validate()` stands left of `&&` so that it runs for each cell even after one has failed;
    // swapped, later cells would not show their messages. Going through `cards_` skips cards that
    // are waiting for deletion.
    for (const auto& [key, card] : cards_) {
        for (RelationField* relation : card->findChildren<RelationField*>())
            passed = relation->validate() && passed;
    }
    return passed;
}

void RepeaterField::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    title_->setText(translatedLabel());
    add_->setText(l10n.t(QStringLiteral("Add")));
    empty_->setText(l10n.t(QStringLiteral("No rows yet")));
    for (QLabel* label : findChildren<QLabel*>()) {
        // Pieces are translated one by one and joined: "Name", " — " and "Arabic" make one
        // caption. Labels without the property keep their text.
        const QVariant parts = label->property(kCaptionParts);
        if (!parts.isValid())
            continue;
        QString text;
        for (const QString& part : parts.toStringList())
            text += l10n.t(part);
        label->setText(text);
    }
    for (QComboBox* combo : findChildren<QComboBox*>()) {
        const QVariant index = combo->property(kSubfieldIndex);
        if (index.isValid())
            retranslateOptionCombo(combo, field().subfields[size_t(index.toInt())].options);
    }
    for (QToolButton* remove : findChildren<QToolButton*>())
        remove->setToolTip(l10n.t(QStringLiteral("Remove")));
}

}  // namespace tillora
