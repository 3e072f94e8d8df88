/*
 * Shows a field's options as chips and keeps the list of chosen values. Each chip's tap goes to
 * tap(), which edits chosen_, sets every chip from it and then calls changed_. chips_ runs
 * parallel to the field's options, so one index serves both.
 */
#include "ui/admin/multiselect_field.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/localization.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/tilo_pill.h"

namespace tillora {

namespace {

constexpr int kChipHeight = 36;

}  // namespace

MultiselectField::MultiselectField(FieldDef field, QStringList chosen, std::function<void(const QStringList&)> changed,
    QWidget* parent)
    : FieldEditor(std::move(field), parent), chosen_(std::move(chosen)), changed_(std::move(changed)),
      caption_(makeCaption())
{
    auto* group = new QWidget;
    // The parameter `field` has been moved from, so the stored definition is read through
    // this->field().
    group->setObjectName(fieldInputName(this->field().key));
    auto* flow = new FlowLayout(group);
    for (const FieldOption& option : this->field().options) {
        const QString value = option.value;
        auto* chip = new TiloPill(option.label, chosen_.contains(value), [this, value] { tap(value); }, {}, kChipHeight);
        chip->setObjectName(fieldInputName(this->field().key) + u'.' + value);
        flow->addWidget(chip);
        chips_.push_back(chip);
    }
    body()->addWidget(caption_);
    body()->addWidget(group);
    retranslate();
}

TiloPill* MultiselectField::chip(const QString& value) const
{
    const auto& options = field().options;
    // If two options hold the value, the first one's chip is returned; if none does, null.
    for (size_t i = 0; i < options.size(); ++i) {
        if (options[i].value == value)
            return chips_[i];
    }
    return nullptr;
}

void MultiselectField::tap(const QString& value)
{
    // From [a, b], tapping a leaves [b]; tapping it again gives [b, a].
    if (const qsizetype at = chosen_.indexOf(value); at >= 0)
        chosen_.removeAt(at);
    else
        chosen_.append(value);
    const auto& options = field().options;
    // Setting all chips, not just the tapped one, keeps options of equal value alike.
    for (size_t i = 0; i < options.size(); ++i)
        chips_[i]->setSelected(chosen_.contains(options[i].value));
    if (changed_)
        changed_(chosen_);
}

void MultiselectField::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    caption_->setText(translatedLabel());
    const auto& options = field().options;
    for (size_t i = 0; i < options.size(); ++i)
        chips_[i]->setText(l10n.t(options[i].label));
}

}  // namespace tillora
