/*
 * Offers the records of a paged resource as the choices of one form field. follow() listens to a
 * page and refresh() gathers the rows from page 1 on, following the next page whenever the last
 * one followed says there are more. showChoices() then brings the combo box, progress bar and
 * failure text in line with the result. value_ is kept apart from the combo box, so a stored id
 * survives while its page is not loaded.
 */
#include "ui/admin/relation_field.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "data/admin/value_text.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"

namespace tillora {

QString relationLabel(const Json& record)
{
    // The first key that is not null wins, even with an empty text. A record with only the id 12
    // is labelled #12.
    for (const char* key : {"name", "display_name", "reference_no"}) {
        if (const Json& entry = jsonMember(record, key); !entry.is_null())
            return valueText(entry);
    }
    return u'#' + valueText(jsonMember(record, "id"));
}

// `field` and `value` are moved from in the initializers, so the body reads this->field() and
// value_ instead.
RelationField::RelationField(state::Container& container, FieldDef field, std::optional<QString> value,
    std::function<void(const QString&)> changed, QWidget* parent)
    : FieldEditor(std::move(field), parent),
      container_(container),
      path_(this->field().relation.value_or(QString())),
      value_(std::move(value)),
      changed_(std::move(changed)),
      caption_(makeCaption()),
      combo_(new QComboBox),
      progress_(new QProgressBar),
      failure_(new QLabel)
{
    const QString name = fieldInputName(this->field().key);
    combo_->setObjectName(name);
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The width follows this length and not the longest label, so rows that arrive later do not
    // widen the form.
    combo_->setMinimumContentsLength(12);
    progress_->setObjectName(name + QStringLiteral(".progress"));
    // An empty range makes the bar show activity without a percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    failure_->setObjectName(name + QStringLiteral(".failure"));
    failure_->setTextFormat(Qt::PlainText);
    TilloraType::text({.color = colors::color(colors::error), .size = 12}).applyTo(failure_);
    caption_->setBuddy(combo_);
    body()->addWidget(caption_);
    body()->addWidget(combo_);
    body()->addWidget(progress_);
    body()->addWidget(failure_);
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        if (index < 0)
            return;
        value_ = combo_->itemData(index).toString();
        if (changed_)
            changed_(*value_);
    });
    retranslate();
    // Comes last because it runs refresh(), which needs the widgets above.
    follow(1);
}

QStringList RelationField::choiceIds() const
{
    QStringList ids;
    for (const Choice& choice : choices_)
        ids << choice.id;
    return ids;
}

// Pages have to be followed in order without gaps: entry i of pages_ stands for page i + 1, and
// refresh() reads them by that rule.
void RelationField::follow(qint64 page)
{
    const auto member = resourcePageProvider(ResourcePageKey(path_, page));
    // Called from a listener of an earlier page: the new page's first value
    // comes in its own listener call, not from inside this one.
    // A failed load is shown here, not logged.
    pages_.push_back(container_.listen(
        member, [this](const auto*, const auto&) { refresh(); }, false, [this](std::exception_ptr) { refresh(); }));
    refresh();
}

// Starts from nothing each time and stops at the first page that failed or has no rows yet, so the
// choices are always an unbroken run from page 1.
void RelationField::refresh()
{
    std::vector<Choice> choices;
    Load load = Load::loaded;
    for (size_t i = 0; i < pages_.size(); ++i) {
        const auto value = container_.read(resourcePageProvider(ResourcePageKey(path_, qint64(i) + 1)));
        if (value.isError()) {
            load = Load::failed;
            break;
        }
        // While a page reloads (after a save elsewhere) its last rows stay offered.
        const Page<Json>* page = value.valueOrNull();
        if (!page) {
            // With no first page there is nothing to offer yet; when a later one is missing, the
            // rows before it can already be chosen.
            load = i == 0 ? Load::loading : Load::partial;
            break;
        }
        for (const Json& record : page->items)
            choices.push_back({valueText(jsonMember(record, "id")), relationLabel(record)});
        // More pages when this one says so; an empty page ends the walk
        // whatever its numbers say.
        const bool more = page->currentPage < page->lastPage && !page->items.empty();
        if (!more) {
            // The list may have shrunk: with three pages followed and page 2 now the last, the
            // entry of page 3 is dropped.
            pages_.erase(pages_.begin() + qsizetype(i) + 1, pages_.end());
            break;
        }
        if (i + 1 == pages_.size()) {
            // The rows so far are shown before the next page is asked for. follow() runs refresh()
            // itself, so this run has to return, or its older result would overwrite the newer
            // one.
            choices_ = choices;
            load_ = Load::partial;
            showChoices();
            follow(qint64(i) + 2);
            return;
        }
    }
    choices_ = std::move(choices);
    load_ = load;
    showChoices();
}

void RelationField::showChoices()
{
    const bool failed = load_ == Load::failed;
    const bool loading = load_ == Load::loading;
    combo_->setVisible(!failed && !loading);
    progress_->setVisible(loading || load_ == Load::partial);
    failure_->setVisible(failed);

    bool same = combo_->count() == int(choices_.size());
    // When the ids match in order, only the labels are renewed and the selection is left alone.
    for (int i = 0; same && i < combo_->count(); ++i)
        same = combo_->itemData(i).toString() == choices_[size_t(i)].id;
    if (!same) {
        // Clearing and filling move the current index; the blocker keeps those steps from being
        // signalled as changes.
        const QSignalBlocker quiet(combo_);
        combo_->clear();
        for (const Choice& choice : choices_)
            combo_->addItem(choice.label, choice.id);
    } else {
        for (int i = 0; i < combo_->count(); ++i)
            combo_->setItemText(i, choices_[size_t(i)].label);
    }
    // A stored id that is not (yet) offered shows as no choice; the value stays.
    const int index = value_ ? combo_->findData(*value_) : -1;
    if (combo_->currentIndex() != index) {
        const QSignalBlocker quiet(combo_);
        combo_->setCurrentIndex(index);
    }
}

QStringList RelationField::check() const
{
    if (!field().required)
        return {};
    switch (load_) {
    case Load::loading:
    case Load::failed:
        // No choice can be made in these states, so a missing one is not reported.
        return {};
    case Load::partial:
        // The id may be on a page still to come, so any text that is not empty passes. Once all
        // pages are loaded it has to be among the choices.
        return value_ && !value_->isEmpty() ? QStringList() : requiredMessage();
    case Load::loaded:
        return value_ && choiceIds().contains(*value_) ? QStringList() : requiredMessage();
    }
    return {};
}

void RelationField::retranslate()
{
    caption_->setText(translatedLabel());
    // Taken from the caption, so it has to follow the line that sets it.
    combo_->setAccessibleName(caption_->text());
    failure_->setText(l10nOf(this).t(QStringLiteral("Could not load options")));
}

}  // namespace tillora
