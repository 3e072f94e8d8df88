/*
 * Edits a product's recipe lines in place, each tying an ingredient of the given list to a
 * quantity and a loss, both kept as the text typed. Input goes into the shared line record first
 * and onChange_ is called after it. Adding or removing a line changes the list, then rebuild()
 * makes all rows again from the records; setWide() only moves the existing inputs. The list of
 * lines is held by reference and has to outlive the section, and shown_ holds the widgets of the
 * rows now on screen.
 */
#include "ui/admin/product/product_recipe_section.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/l10n/app_localizations.h"
#include "data/repositories/cloud_values.h"
#include "ui/admin/product/product_layout.h"
#include "ui/localization.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

QString symbolFor(const Json& ingredients, std::optional<qint64> id)
{
    // Past this test `id` holds a number, so an ingredient whose id cannot be read as a whole
    // number compares unequal below and is passed over.
    if (!id || !ingredients.is_array())
        return {};
    for (const Json& ingredient : ingredients) {
        const Json& candidate = jsonMember(ingredient, "id");
        // With the ids 3 and 7 and the symbols g and ml, id 7 gives ml and id 9 falls through to
        // the empty text.
        if (!candidate.is_null() && cloudWholeNumber(&candidate) == id)
            return jsonText(jsonMember(ingredient, "symbol"));
    }
    return {};
}

ProductRecipeSection::ProductRecipeSection(std::vector<std::shared_ptr<Recipe>>& lines, Json ingredients,
    std::function<void()> onChange, bool wide, QWidget* parent)
    : QWidget(parent), lines_(lines), ingredients_(std::move(ingredients)), onChange_(std::move(onChange)),
      wide_(wide), layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("product_recipe"));
    layout_->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// Shows one of three states: the note, the empty box or the rows. Each path ends with
// retranslate(), as the new widgets have no texts before it.
void ProductRecipeSection::rebuild()
{
    retireWidget(content_);
    // Cleared before the early returns, so that quantityInput() and lossInput() give null in the
    // states without rows.
    shown_.clear();
    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    layout_->addWidget(content_);
    // Without ingredients there is nothing to choose from, so no add button is made. lines_ is not
    // touched.
    if (!ingredients_.is_array() || ingredients_.empty()) {
        QLabel* text = nullptr;
        auto* box = productEmptyBox(glyphs::infoOutline, &text, nullptr);
        box->setObjectName(QStringLiteral("recipe_unconfigured"));
        text->setObjectName(QStringLiteral("recipe_unconfigured_text"));
        column->addWidget(box);
        retranslate(l10nOf(this));
        return;
    }
    auto* add = productAddButton(QStringLiteral("recipe_add"));
    connect(add, &QPushButton::clicked, this, [this] {
        lines_.push_back(std::make_shared<Recipe>());
        rebuild();
        onChange_();
    });
    if (lines_.empty()) {
        QLabel* text = nullptr;
        auto* box = productEmptyBox(glyphs::science, &text, add);
        box->setObjectName(QStringLiteral("recipe_empty"));
        text->setObjectName(QStringLiteral("recipe_empty_text"));
        column->addWidget(box);
        retranslate(l10nOf(this));
        return;
    }
    for (size_t i = 0; i < lines_.size(); ++i) {
        // Shared with the handlers below, so an edit reaches this record whatever its position,
        // and the record lives on while a retired row waits for its deletion.
        const std::shared_ptr<Recipe> recipe = lines_[i];
        const QString base = QStringLiteral("recipe.%1").arg(i);
        auto* row = new QWidget;
        Line line;
        line.grid = new QGridLayout(row);
        line.grid->setContentsMargins(0, 0, 0, 0);
        line.grid->setHorizontalSpacing(10);
        line.grid->setVerticalSpacing(8);
        line.ingredient = new QComboBox;
        line.ingredient->setObjectName(base + QStringLiteral(".ingredient"));
        int current = -1;
        for (const Json& item : ingredients_) {
            const Json& id = jsonMember(item, "id");
            // An ingredient without a readable id is still listed, but with an invalid variant as
            // its data; choosing it clears the line's ingredient.
            const auto whole = id.is_null() ? std::nullopt : cloudWholeNumber(&id);
            line.ingredient->addItem(jsonText(jsonMember(item, "name")),
                                     whole ? QVariant(qlonglong(*whole)) : QVariant());
            // The test of `whole` matters: two empty optionals compare equal, and a line with no
            // ingredient would otherwise select the first item without an id. For the ids 3, 7, 7
            // and a line with 7, the index is 1.
            if (whole && whole == recipe->ingredientId && current < 0)
                current = line.ingredient->count() - 1;
        }
        // At -1 the placeholder shows. An id that is no longer among the ingredients stays in the
        // record until the user chooses another.
        line.ingredient->setCurrentIndex(current);
        // The quantity with the chosen ingredient's unit after it.
        line.quantityBox = new QWidget;
        auto* quantityRow = new QHBoxLayout(line.quantityBox);
        quantityRow->setContentsMargins(0, 0, 0, 0);
        quantityRow->setSpacing(6);
        line.quantity = productDecimal(base + QStringLiteral(".quantity"));
        line.quantity->setText(recipe->quantity);
        line.unit = new QLabel(symbolFor(ingredients_, recipe->ingredientId));
        line.unit->setObjectName(base + QStringLiteral(".unit"));
        line.unit->setStyleSheet(QStringLiteral("color:#5B5D75;"));
        quantityRow->addWidget(line.quantity, 1);
        quantityRow->addWidget(line.unit);
        line.loss = productDecimal(base + QStringLiteral(".loss"));
        line.loss->setText(recipe->lossPct);
        auto* remove = productRemoveButton(base + QStringLiteral(".remove"));
        line.remove = remove;
        // The handler outlives this turn of the loop, so it takes copies of the two pointers and
        // not a reference to `line`. Both widgets belong to the same row.
        QLabel* unit = line.unit;
        QComboBox* ingredient = line.ingredient;
        connect(line.ingredient, &QComboBox::activated, this, [this, recipe, unit, ingredient](int index) {
            const QVariant id = ingredient->itemData(index);
            // The record is set before the symbol is looked up from it, so the unit always matches
            // the ingredient just chosen.
            recipe->ingredientId = id.isValid() ? std::optional<qint64>(id.toLongLong()) : std::nullopt;
            unit->setText(symbolFor(ingredients_, recipe->ingredientId));
            onChange_();
        });
        // The text is stored as typed, with no check for a number at this point.
        connect(line.quantity, &QLineEdit::textEdited, this, [this, recipe](const QString& text) {
            recipe->quantity = text;
            onChange_();
        });
        connect(line.loss, &QLineEdit::textEdited, this, [this, recipe](const QString& text) {
            recipe->lossPct = text;
            onChange_();
        });
        connect(remove, &QToolButton::clicked, this, [this, recipe] {
            // Removes by identity, so another line with the same ingredient and quantity stays.
            // The button clicked is inside the content that rebuild() retires, hence the delayed
            // deletion there.
            lines_.erase(std::remove(lines_.begin(), lines_.end(), recipe), lines_.end());
            rebuild();
            onChange_();
        });
        column->addWidget(row);
        shown_.push_back(line);
    }
    column->addWidget(add, 0, Qt::AlignLeading);
    // Puts the inputs into their grids, which also gives them the row as parent; until then they
    // are loose widgets.
    place();
    retranslate(l10nOf(this));
}

void ProductRecipeSection::place()
{
    for (const Line& line : shown_) {
        clearGrid(line.grid);
        // The wide form leaves 2 on the third column. Kept in the narrow form's 1 : 1, it would
        // give the remove button half of the spare width.
        for (int column = 0; column < 4; ++column)
            line.grid->setColumnStretch(column, 0);
        if (wide_) {
            // One row, 4 : 2 : 2, then the remove button.
            line.grid->addWidget(line.ingredient, 0, 0);
            line.grid->addWidget(line.quantityBox, 0, 1);
            line.grid->addWidget(line.loss, 0, 2);
            line.grid->addWidget(line.remove, 0, 3);
            // Of 800 pixels left for the inputs, the ingredient gets about 400 and the quantity
            // and loss 200 each.
            line.grid->setColumnStretch(0, 4);
            line.grid->setColumnStretch(1, 2);
            line.grid->setColumnStretch(2, 2);
        } else {
            // The ingredient spans both input columns with the remove button at its end; the
            // quantity and loss share the second row equally.
            line.grid->addWidget(line.ingredient, 0, 0, 1, 2);
            line.grid->addWidget(line.remove, 0, 2);
            line.grid->addWidget(line.quantityBox, 1, 0);
            line.grid->addWidget(line.loss, 1, 1);
            line.grid->setColumnStretch(0, 1);
            line.grid->setColumnStretch(1, 1);
        }
    }
}

void ProductRecipeSection::setWide(bool wide)
{
    if (wide == wide_)
        return;
    // Remembered even when no rows are shown, since the next rebuild() places its rows by it.
    wide_ = wide;
    place();
}

// Null when the index is out of range or no rows are shown. Ask again after a line is added or
// removed, as the old inputs are retired then.
QLineEdit* ProductRecipeSection::quantityInput(int index) const
{
    return index >= 0 && index < int(shown_.size()) ? shown_[size_t(index)].quantity : nullptr;
}

QLineEdit* ProductRecipeSection::lossInput(int index) const
{
    return index >= 0 && index < int(shown_.size()) ? shown_[size_t(index)].loss : nullptr;
}

// Which of these widgets exist depends on the state rebuild() chose, so each is looked up and may
// be missing. The unit is not set here: it comes from the ingredient's data.
void ProductRecipeSection::retranslate(const AppLocalizations& l10n)
{
    if (auto* add = content_->findChild<QPushButton*>(QStringLiteral("recipe_add")))
        add->setText(l10n.t(QStringLiteral("Add ingredient")));
    if (auto* text = content_->findChild<QLabel*>(QStringLiteral("recipe_empty_text")))
        text->setText(l10n.t(QStringLiteral("No recipe for this product")));
    if (auto* text = content_->findChild<QLabel*>(QStringLiteral("recipe_unconfigured_text")))
        text->setText(l10n.t(QStringLiteral("No ingredients configured for this branch")));
    for (const Line& line : shown_) {
        line.ingredient->setPlaceholderText(l10n.t(QStringLiteral("Ingredient")));
        line.quantity->setPlaceholderText(l10n.t(QStringLiteral("Quantity")));
        line.loss->setPlaceholderText(l10n.t(QStringLiteral("Loss %")));
        line.remove->setToolTip(l10n.t(QStringLiteral("Remove")));
    }
}

}  // namespace tillora
