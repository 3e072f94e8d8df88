/*
 * Edits a product's option groups in place: a keystroke, tick or choice is written into the shared
 * group record first and onChange_ is called after it, so a listener reads the new state. Changes
 * of structure (a group or value added or removed, a type chosen) retire the old widgets and build
 * new ones from the records, which hold the text typed so far. A change of width only moves the
 * existing inputs to other grid cells. The list of groups is held by reference and has to outlive
 * the section.
 */
#include "ui/admin/product/product_options_section.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/l10n/app_localizations.h"
#include "ui/admin/product/product_layout.h"
#include "ui/localization.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

// The label of a meta item: its "name", in its text form when not a text.
QString itemLabel(const Json& item)
{
    return jsonText(jsonMember(item, "name"));
}

// A label that toggles its check box when clicked, as the box's own text does.
class ToggleLabel : public QLabel {
public:
    ToggleLabel(QCheckBox* box) : box_(box) { setCursor(Qt::PointingHandCursor); }

protected:
    // Toggling goes through the box, so its toggled signal fires and the record is updated just as
    // for a click on the box itself. While the box is disabled, the label does nothing.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && box_->isEnabled())
            box_->toggle();
        // Presses of the other mouse buttons end here too and are not passed on to the card
        // behind.
        event->accept();
    }

private:
    QCheckBox* box_;
};

}  // namespace

// Each input is filled from the record before it is connected, and the line edits listen to
// textEdited, which setText() does not raise. Building an editor therefore reports no change.
OptionEditor::OptionEditor(std::shared_ptr<Opt> option, Json types, std::function<void()> onRemove,
    std::function<void()> onChange, bool wide, const QString& name, QWidget* parent)
    : QFrame(parent), option_(std::move(option)), types_(std::move(types)), onChange_(std::move(onChange)),
      wide_(wide), name_(name)
{
    setObjectName(name);
    setProperty("tilloraRole", QStringLiteral("rowCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 10, 12);
    layout->setSpacing(10);

    // 1. The names and the remove button.
    auto* names = new QHBoxLayout;
    names->setSpacing(10);
    nameEn_ = productLine(name + QStringLiteral(".name_en"));
    nameEn_->setText(option_->nameEn);
    nameAr_ = productLine(name + QStringLiteral(".name_ar"), true);
    nameAr_->setText(option_->nameAr);
    auto* remove = productRemoveButton(name + QStringLiteral(".remove"));
    names->addWidget(nameEn_, 1);
    names->addWidget(nameAr_, 1);
    names->addWidget(remove);
    layout->addLayout(names);
    connect(nameEn_, &QLineEdit::textEdited, this, [this](const QString& text) {
        option_->nameEn = text;
        onChange_();
    });
    connect(nameAr_, &QLineEdit::textEdited, this, [this](const QString& text) {
        option_->nameAr = text;
        onChange_();
    });
    // The section's callback rebuilds its content and so retires this editor while the click is
    // still running. That works because retireWidget() puts the deletion off.
    connect(remove, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });

    // 2. The type and the required flag.
    auto* kind = new QHBoxLayout;
    kind->setSpacing(12);
    type_ = new QComboBox;
    type_->setObjectName(name + QStringLiteral(".type"));
    // Stays -1 when the group has no type or its type is not among the items. With duplicate ids
    // the first wins: for the ids a, b, b and the type b, the index is 1.
    int current = -1;
    if (types_.is_array()) {
        for (const Json& item : types_) {
            const QString id = jsonText(jsonMember(item, "id"));
            type_->addItem(itemLabel(item), id);
            if (option_->type && *option_->type == id && current < 0)
                current = type_->count() - 1;
        }
    }
    // Set even when it is -1, because a combo box may select its first item by itself while it is
    // filled. No choice then shows the placeholder instead of a type the record does not have.
    type_->setCurrentIndex(current);
    kind->addWidget(type_, 1);
    required_ = new QCheckBox;
    required_->setObjectName(name + QStringLiteral(".required"));
    required_->setChecked(option_->required);
    requiredLabel_ = new ToggleLabel(required_);
    requiredLabel_->setObjectName(name + QStringLiteral(".required_label"));
    kind->addWidget(required_);
    kind->addWidget(requiredLabel_);
    layout->addLayout(kind);
    // activated comes from the user's choice only, so setCurrentIndex() above does not run
    // chooseType().
    connect(type_, &QComboBox::activated, this, &OptionEditor::chooseType);
    connect(required_, &QCheckBox::toggled, this, [this](bool on) {
        option_->required = on;
        onChange_();
    });

    // 3. The values, while the type carries them.
    values_ = new QWidget;
    valuesLayout_ = new QVBoxLayout(values_);
    valuesLayout_->setContentsMargins(0, 0, 0, 0);
    valuesLayout_->setSpacing(8);
    layout->addWidget(values_);
    buildValues();
    // buildValues() translates only when there are values to show; a group without them gets its
    // texts here.
    retranslate(l10nOf(this));
}

void OptionEditor::chooseType(int index)
{
    if (index < 0)
        return;
    // Has to come before hasValues() is asked, so that the answer is for the new type.
    option_->type = type_->itemData(index).toString();
    // The first value comes at once; the values held stay whatever the type.
    if (option_->hasValues() && option_->values.empty())
        option_->values.push_back(std::make_shared<OptValue>());
    buildValues();
    onChange_();
}

// Makes the value lines anew from the record, so that line i always shows value i. When the type
// carries no values the lines go but the record keeps its values, and a later change back to such
// a type shows them again.
void OptionEditor::buildValues()
{
    for (const ValueLine& line : lines_)
        retireWidget(line.row);
    lines_.clear();
    retireWidget(addValue_);
    // Null marks that no add button is shown; retranslate() tests it, and the early return below
    // leaves it so.
    addValue_ = nullptr;
    values_->setVisible(option_->hasValues());
    if (!option_->hasValues())
        return;
    for (size_t i = 0; i < option_->values.size(); ++i) {
        // The handlers below hold the value itself, not its index, which shifts when an earlier
        // value is removed. The shared pointer also keeps the value alive until the retired row is
        // deleted.
        const std::shared_ptr<OptValue> value = option_->values[i];
        // Names follow the position: after value 1 of 0, 1, 2 is removed, the rebuild names the
        // former value 2 "value.1".
        const QString base = name_ + QStringLiteral(".value.%1").arg(i);
        ValueLine line;
        line.row = new QWidget;
        line.grid = new QGridLayout(line.row);
        line.grid->setContentsMargins(0, 0, 0, 0);
        line.grid->setHorizontalSpacing(10);
        line.grid->setVerticalSpacing(8);
        line.labelEn = productLine(base + QStringLiteral(".label_en"));
        line.labelEn->setText(value->labelEn);
        line.labelAr = productLine(base + QStringLiteral(".label_ar"), true);
        line.labelAr->setText(value->labelAr);
        line.price = productDecimal(base + QStringLiteral(".price"));
        line.price->setText(value->price);
        auto* remove = productRemoveButton(base + QStringLiteral(".remove"));
        line.remove = remove;
        connect(line.labelEn, &QLineEdit::textEdited, this, [this, value](const QString& text) {
            value->labelEn = text;
            onChange_();
        });
        connect(line.labelAr, &QLineEdit::textEdited, this, [this, value](const QString& text) {
            value->labelAr = text;
            onChange_();
        });
        connect(line.price, &QLineEdit::textEdited, this, [this, value](const QString& text) {
            value->price = text;
            onChange_();
        });
        connect(remove, &QToolButton::clicked, this, [this, value] {
            auto& values = option_->values;
            // Shared pointers compare by identity, so of two values with the same texts only the
            // clicked one goes. Removing the last value is allowed and leaves just the add button.
            values.erase(std::remove(values.begin(), values.end(), value), values.end());
            buildValues();
            onChange_();
        });
        valuesLayout_->addWidget(line.row);
        lines_.push_back(line);
    }
    // Made anew on every build so that it comes after the last line in the layout.
    addValue_ = productAddButton(name_ + QStringLiteral(".add_value"));
    connect(addValue_, &QPushButton::clicked, this, [this] {
        option_->values.push_back(std::make_shared<OptValue>());
        buildValues();
        onChange_();
    });
    valuesLayout_->addWidget(addValue_, 0, Qt::AlignLeading);
    // The inputs have no parent until they are placed in their grid. This has to run before
    // retranslate(), which finds the remove buttons by searching the editor's children.
    placeValues();
    retranslate(l10nOf(this));
}

void OptionEditor::placeValues()
{
    for (const ValueLine& line : lines_) {
        clearGrid(line.grid);
        // Stretches outlive the items of a grid. Without the reset, going from wide to narrow
        // would leave 2 on the third column and give the remove button a share of the width.
        for (int column = 0; column < 4; ++column)
            line.grid->setColumnStretch(column, 0);
        if (wide_) {
            // One row, 3 : 3 : 2, then the remove button.
            line.grid->addWidget(line.labelEn, 0, 0);
            line.grid->addWidget(line.labelAr, 0, 1);
            line.grid->addWidget(line.price, 0, 2);
            line.grid->addWidget(line.remove, 0, 3);
            // Of 800 pixels left for the inputs, the labels get about 300 each and the price 200;
            // the remove button's column has no stretch and keeps its own width.
            line.grid->setColumnStretch(0, 3);
            line.grid->setColumnStretch(1, 3);
            line.grid->setColumnStretch(2, 2);
        } else {
            // The English label and remove, then the Arabic label and price (3 : 2).
            line.grid->addWidget(line.labelEn, 0, 0, 1, 2);
            line.grid->addWidget(line.remove, 0, 2);
            line.grid->addWidget(line.labelAr, 1, 0);
            line.grid->addWidget(line.price, 1, 1);
            line.grid->setColumnStretch(0, 3);
            line.grid->setColumnStretch(1, 2);
        }
    }
}

// Moves the inputs without building them again, so their text and connections stay as they are.
void OptionEditor::setWide(bool wide)
{
    if (wide == wide_)
        return;
    wide_ = wide;
    placeValues();
}

// Null for a negative index, one past the last line, or a type that shows no values. The pointer
// holds only until the next buildValues(), which retires the line.
QLineEdit* OptionEditor::priceInput(int index) const
{
    return index >= 0 && index < int(lines_.size()) ? lines_[size_t(index)].price : nullptr;
}

void OptionEditor::retranslate(const AppLocalizations& l10n)
{
    nameEn_->setPlaceholderText(l10n.t(QStringLiteral("Option name")) + QStringLiteral(" (EN)"));
    nameAr_->setPlaceholderText(l10n.t(QStringLiteral("Option name")) + QStringLiteral(" (ع)"));
    requiredLabel_->setText(l10n.t(QStringLiteral("Required")));
    type_->setPlaceholderText(l10n.t(QStringLiteral("Type")));
    // Reaches the group's own remove button as well as those of the value lines.
    for (QToolButton* remove : findChildren<QToolButton*>())
        remove->setToolTip(l10n.t(QStringLiteral("Remove")));
    for (const ValueLine& line : lines_) {
        line.labelEn->setPlaceholderText(l10n.t(QStringLiteral("Value")) + QStringLiteral(" (EN)"));
        line.labelAr->setPlaceholderText(QStringLiteral("(ع)"));
        line.price->setPlaceholderText(l10n.t(QStringLiteral("price")));
    }
    if (addValue_)
        addValue_->setText(l10n.t(QStringLiteral("Add value")));
}

ProductOptionsSection::ProductOptionsSection(std::vector<std::shared_ptr<Opt>>& options, Json types,
    std::function<void()> onChange, bool wide, QWidget* parent)
    : QWidget(parent), options_(options), types_(std::move(types)), onChange_(std::move(onChange)), wide_(wide),
      layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("product_options"));
    layout_->setContentsMargins(0, 0, 0, 0);
    // content_ is still null at this first call; from here on it is set, which retranslate()
    // relies on.
    rebuild();
}

// Builds one editor per record, in list order, or the empty box. It runs after each change of the
// list, so the number in an editor's name is its position at that time.
void ProductOptionsSection::rebuild()
{
    // Later: a button of the old content may be the one being clicked.
    retireWidget(content_);
    editors_.clear();
    content_ = new QWidget;
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* add = productAddButton(QStringLiteral("options_add"));
    connect(add, &QPushButton::clicked, this, [this] {
        options_.push_back(std::make_shared<Opt>());
        rebuild();
        onChange_();
    });
    if (options_.empty()) {
        QLabel* text = nullptr;
        // The add button is handed to the box here and placed under the editors otherwise; one
        // button with one name serves both cases.
        auto* box = productEmptyBox(glyphs::tune, &text, add);
        box->setObjectName(QStringLiteral("options_empty"));
        text->setObjectName(QStringLiteral("options_empty_text"));
        column->addWidget(box);
    } else {
        for (size_t i = 0; i < options_.size(); ++i) {
            const std::shared_ptr<Opt> option = options_[i];
            auto* editor = new OptionEditor(
                option, types_,
                [this, option] {
                    // The record is matched by identity, and `option` keeps it alive after it has
                    // left the list. The list is changed before rebuild(), which reads it.
                    options_.erase(std::remove(options_.begin(), options_.end(), option), options_.end());
                    rebuild();
                    onChange_();
                },
                onChange_, wide_, QStringLiteral("option.%1").arg(i));
            editors_.push_back(editor);
            column->addWidget(editor);
        }
        column->addWidget(add, 0, Qt::AlignLeading);
    }
    layout_->addWidget(content_);
    retranslate(l10nOf(this));
}

void ProductOptionsSection::setWide(bool wide)
{
    // Kept for the editors that a later rebuild() makes, even when none is shown now.
    wide_ = wide;
    for (const auto& editor : editors_) {
        if (editor)
            editor->setWide(wide);
    }
}

// Looks the button and the empty text up by object name, since the text exists only while the list
// is empty. The editors then translate their own inputs.
void ProductOptionsSection::retranslate(const AppLocalizations& l10n)
{
    if (auto* add = content_->findChild<QPushButton*>(QStringLiteral("options_add")))
        add->setText(l10n.t(QStringLiteral("Add option")));
    if (auto* text = content_->findChild<QLabel*>(QStringLiteral("options_empty_text")))
        text->setText(l10n.t(QStringLiteral("No options for this product")));
    for (const auto& editor : editors_) {
        if (editor)
            editor->retranslate(l10n);
    }
}

}  // namespace tillora
