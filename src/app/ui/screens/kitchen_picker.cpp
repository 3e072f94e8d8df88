/*
 * Lets the user pick the kitchen of a printer from a drop-down and shows a note when the printer
 * would print more than one kitchen's items. redraw works out the whole look from three inputs:
 * the value of kitchensProvider, the stored kitchen id and whether that kitchen has categories. It
 * runs when the provider changes, when setSelection brings a new choice and when the language
 * changes. A pick by the user only goes out through onChoose_; the stored id is set by
 * setSelection.
 */
#include "ui/screens/kitchen_picker.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

constexpr QRgb kProblemRed = 0xFFB42A2A;
constexpr QRgb kWarningAmber = 0xFF8A5300;

QLabel* smallLine(QRgb color, int weight)
{
    auto* label = new QLabel;
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    TilloraType::text({.color = colors::color(color), .size = 13, .weight = weight}).applyTo(label);
    return label;
}

}  // namespace

// The child widgets are made without a parent; adding them to the layouts below hands them to the
// picker.
KitchenPicker::KitchenPicker(state::Container& container, std::function<void(const Kitchen&)> onChoose,
                             QWidget* parent)
    : QWidget(parent),
      container_(container),
      onChoose_(std::move(onChoose)),
      spinner_(new ProgressRing(colors::color(colors::primary), 20, 2.2)),
      combo_(new QComboBox),
      refresh_(new QToolButton),
      problem_(smallLine(kProblemRed, 400)),
      allItems_(smallLine(colors::hint, 400)),
      warning_(new QWidget),
      warningText_(smallLine(kWarningAmber, 600))
{
    setObjectName(QStringLiteral("kitchen_picker"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    combo_->setObjectName(QStringLiteral("kitchen_picker_combo"));
    combo_->view()->setTextElideMode(Qt::ElideRight);
    // The width follows the 12 characters set next and not the longest name, so a long kitchen
    // name cannot push the row wider.
    combo_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    combo_->setMinimumContentsLength(12);
    refresh_->setObjectName(QStringLiteral("kitchen_picker_refresh"));
    refresh_->setAutoRaise(true);
    refresh_->setIconSize(QSize(22, 22));
    refresh_->setFixedSize(40, 40);
    refresh_->setIcon(glyphIcon(glyphs::refresh, colors::color(colors::ink)));
    problem_->setObjectName(QStringLiteral("kitchen_picker_problem"));
    row->addWidget(spinner_, 0, Qt::AlignVCenter);
    row->addWidget(combo_, 1);
    // Shares the stretch with the combo because the two take turns: the combo shows only when
    // kitchens are loaded, this text only when loading failed or gave none.
    row->addWidget(problem_, 1);
    row->addWidget(refresh_, 0, Qt::AlignVCenter);
    column->addLayout(row);

    allItems_->setObjectName(QStringLiteral("kitchen_picker_all_items"));
    column->addWidget(allItems_);
    warning_->setObjectName(QStringLiteral("kitchen_picker_warning"));
    auto* warningRow = new QHBoxLayout(warning_);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->setSpacing(8);
    warningRow->addWidget(glyphLabel(glyphs::warningAmber, 18, colors::color(kWarningAmber)), 0, Qt::AlignTop);
    warningText_->setObjectName(QStringLiteral("kitchen_picker_warning_text"));
    warningRow->addWidget(warningText_, 1);
    column->addWidget(warning_);

    // activated fires on a user's pick only, not when redraw sets the index, so refilling the list
    // does not report a choice. The index fits kitchens_ because redraw fills both in the same
    // order.
    connect(combo_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && index < static_cast<int>(kitchens_.size()))
            onChoose_(kitchens_[static_cast<std::size_t>(index)]);
    });
    // The cached kitchens go; the watched holder fetches them again at once.
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(kitchensProvider); });
    subscription_ = container_.listen(kitchensProvider, [this](const auto&, const auto&) { redraw(); });
    redraw();
}

// Without an id no row is chosen, and the warning shows once the kitchens are loaded.
// hasCategories has an effect only when the id is found in the list.
void KitchenPicker::setSelection(std::optional<QString> kitchenId, bool hasCategories)
{
    kitchenId_ = std::move(kitchenId);
    hasCategories_ = hasCategories;
    redraw();
}

// Visibility is asked relative to the picker, so the answer is right even before the picker itself
// is on screen. It also covers warningText_, which is hidden only through its parent warning_. The
// result is empty while loading, or when the chosen kitchen has categories.
QString KitchenPicker::noteText() const
{
    for (QLabel* label : {problem_, allItems_, warningText_}) {
        if (label->isVisibleTo(this))
            return label->text();
    }
    return QString();
}

void KitchenPicker::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        redraw();
}

void KitchenPicker::redraw()
{
    const AppLocalizations l10n = l10nOf(this);
    const auto value = container_.read(kitchensProvider);
    if (value.isLoading())
        look_ = Look::loading;
    else if (value.isError())
        look_ = Look::failed;
    else
        look_ = value.valueOrNull()->empty() ? Look::empty : Look::loaded;
    // Emptied in every other state, so no old kitchens stay in the list after a failure.
    kitchens_ = look_ == Look::loaded ? *value.valueOrNull() : std::vector<Kitchen>{};

    // The list anew; the stored kitchen shows only when it is among them.
    combo_->clear();
    combo_->setPlaceholderText(l10n.t(QStringLiteral("Select kitchen")));
    // With kitchens a, b and c and a stored id of b this becomes 1. If b is later removed it stays
    // -1, the combo shows its placeholder and the warning appears.
    int chosen = -1;
    for (std::size_t i = 0; i < kitchens_.size(); ++i) {
        combo_->addItem(kitchens_[i].name, kitchens_[i].id);
        if (kitchenId_ && kitchens_[i].id == *kitchenId_)
            chosen = static_cast<int>(i);
    }
    combo_->setCurrentIndex(chosen);

    spinner_->setVisible(look_ == Look::loading);
    combo_->setVisible(look_ == Look::loaded);
    refresh_->setVisible(look_ != Look::loading);
    refresh_->setToolTip(l10n.t(QStringLiteral("Refresh")));
    problem_->setVisible(look_ == Look::failed || look_ == Look::empty);
    problem_->setText(look_ == Look::failed
                          ? l10n.t(QStringLiteral("Could not load kitchens"))
                          : l10n.t(QStringLiteral("No kitchens configured in the back-office — this printer will print "
                                                  "every item on the order")));
    // One label serves both messages, so the weight is applied again on each redraw: bold for an
    // empty list, normal for a failed load.
    TilloraType::text({.color = colors::color(kProblemRed), .size = 13, .weight = look_ == Look::empty ? 600 : 400})
        .applyTo(problem_);
    // With kitchens loaded, this note needs a found kitchen and the warning below needs none, so
    // the two cannot show together.
    allItems_->setVisible(look_ == Look::loaded && chosen >= 0 && !hasCategories_);
    allItems_->setText(l10n.t(QStringLiteral("This kitchen has no categories — it prints all items")));
    warning_->setVisible(look_ == Look::loaded && chosen < 0);
    warningText_->setText(l10n.t(
        QStringLiteral("No kitchen selected — this printer will print EVERY item on the order. Pick its kitchen so it "
                       "prints only its own items, with the rest listed underneath.")));
}

}  // namespace tillora
