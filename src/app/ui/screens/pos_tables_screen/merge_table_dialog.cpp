/*
 * Runs a dialog that loads merge choices, lets the user pick, and sends the merge. Loading,
 * failure and choice are three pages of one stack, and showState picks the page from loading_ and
 * error_. The constructor and the retry button both go through retry, which starts load; a
 * successful load passes its answer to showMeta, which refills the options and clears earlier
 * choices. Taps update chosenType_ and chosen_, and refreshButtons derives from them whether
 * submit may run. Both coroutines hold the dialog by QPointer and check it after waiting, since it
 * may be destroyed meanwhile.
 */
#include "ui/screens/pos_tables_screen/merge_table_dialog.h"

#include <algorithm>

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/l10n/app_localizations.h"
#include "data/pos/pos_controller.h"
#include "data/remote/api_exception.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/choice_chip.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/styled_label.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

constexpr int kWidth = 420;

// Text stays text; anything else is written as JSON ("null" for none).
QString optionText(const Json& value)
{
    // A numeric id 12 becomes "12", so ids sent as numbers and ids sent as text are handled alike
    // from here on.
    return value.is_string() ? fromUtf8(value.get<std::string>()) : fromUtf8(value.dump());
}

// Gives the text that load stores in error_. An exception outside these two types would escape,
// but load catches nothing else.
QString errorMessage(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& failure) {
        return failure.message();
    } catch (const std::exception& failure) {
        return QString::fromUtf8(failure.what());
    }
    return {};
}

}  // namespace

namespace tables {

// Anything but an array gives an empty list, and entries that are not objects are skipped, so a
// malformed answer leads to fewer options instead of an exception from this loop.
std::vector<MergeOption> mergeOptions(const Json& list)
{
    std::vector<MergeOption> options;
    if (!list.is_array())
        return options;
    for (const Json& entry : list) {
        if (entry.is_object())
            options.push_back({optionText(jsonMember(entry, "id")), optionText(jsonMember(entry, "name"))});
    }
    return options;
}

}  // namespace tables

MergeTableDialog::MergeTableDialog(state::Container& container, qint64 tableId, QWidget* parent)
    : Overlay<bool>(parent), container_(container), tableId_(tableId), views_(new QStackedLayout),
      spinner_(new QWidget), failed_(new QWidget), failure_(nullptr), retry_(nullptr), form_(new QWidget),
      types_(new QComboBox), empty_(nullptr), chipArea_(new QWidget), chipFlow_(new FlowLayout(chipArea_, 8)),
      cancel_(nullptr), merge_(nullptr), mergeRing_(nullptr)
{
    setObjectName(QStringLiteral("merge_table_dialog"));
    const AppLocalizations l10n = l10nOf(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 18);
    layout->setSpacing(16);

    auto* title = new QHBoxLayout;
    title->setSpacing(10);
    title->addWidget(glyphLabel(glyphs::callMerge, 24, colors::color(colors::primary)));
    QLabel* heading = makeStyledLabel(l10n.t(QStringLiteral("Merge table")), TilloraType::brand(20, {.color = colors::color(colors::ink)}),
                                 QStringLiteral("merge_table_title"));
    title->addWidget(heading, 1);
    layout->addLayout(title);

    // Loading.
    auto* spin = new QVBoxLayout(spinner_);
    spin->setContentsMargins(0, 24, 0, 24);
    spin->addWidget(new ProgressRing(colors::color(colors::primary), 28, 3.0), 0, Qt::AlignCenter);
    views_->addWidget(spinner_);

    // Failed.
    auto* failedColumn = new QVBoxLayout(failed_);
    failedColumn->setContentsMargins(0, 0, 0, 0);
    failedColumn->setSpacing(12);
    failure_ = makeStyledLabel(QString(), TilloraType::text({.color = colors::color(colors::error), .size = 14}), QStringLiteral("merge_table_error"));
    failure_->setWordWrap(true);
    failedColumn->addWidget(failure_);
    retry_ = new QPushButton(l10n.t(QStringLiteral("Retry")));
    retry_->setObjectName(QStringLiteral("merge_table_retry"));
    retry_->setProperty("variant", QStringLiteral("outlined"));
    connect(retry_, &QPushButton::clicked, this, &MergeTableDialog::retry);
    failedColumn->addWidget(retry_, 0, Qt::AlignLeading);
    failedColumn->addStretch(1);
    views_->addWidget(failed_);

    // The choice.
    auto* formColumn = new QVBoxLayout(form_);
    formColumn->setContentsMargins(0, 0, 0, 0);
    formColumn->setSpacing(8);
    formColumn->addWidget(makeStyledLabel(l10n.t(QStringLiteral("Type")), TilloraType::text({.color = colors::color(colors::muted), .size = 13, .weight = 600}),
                                     QStringLiteral("merge_table_type_label")));
    types_->setObjectName(QStringLiteral("merge_table_type"));
    types_->setAccessibleName(l10n.t(QStringLiteral("Type")));
    // `activated` fires only when the user picks an entry. Filling or resetting the box in
    // showMeta therefore doesn't set chosenType_ by itself.
    connect(types_, &QComboBox::activated, this, [this](int index) {
        if (index >= 0 && std::size_t(index) < typeOptions_.size())
            chosenType_ = typeOptions_[std::size_t(index)].id;
        refreshButtons();
    });
    formColumn->addWidget(types_);
    formColumn->addSpacing(8);
    formColumn->addWidget(makeStyledLabel(l10n.t(QStringLiteral("Tables to merge")),
                                     TilloraType::text({.color = colors::color(colors::muted), .size = 13, .weight = 600}),
                                     QStringLiteral("merge_table_tables_label")));
    empty_ = makeStyledLabel(l10n.t(QStringLiteral("No other tables available to merge.")),
                        TilloraType::text({.color = colors::color(colors::muted), .size = 14}), QStringLiteral("merge_table_empty"));
    empty_->setWordWrap(true);
    formColumn->addWidget(empty_);
    chipFlow_->setContentsMargins(0, 0, 0, 0);
    formColumn->addWidget(chipArea_);
    views_->addWidget(form_);
    layout->addLayout(views_);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    cancel_ = new QPushButton(l10n.t(QStringLiteral("Cancel")));
    cancel_->setObjectName(QStringLiteral("merge_table_cancel"));
    cancel_->setProperty("variant", QStringLiteral("text"));
    connect(cancel_, &QPushButton::clicked, this, [this] { dismiss(); });
    buttons->addWidget(cancel_);
    merge_ = new QPushButton(l10n.t(QStringLiteral("Merge table")));
    merge_->setObjectName(QStringLiteral("merge_table_submit"));
    // The visible text is emptied while the merge runs, so the accessible name is set separately
    // to keep the button named.
    merge_->setAccessibleName(merge_->text());
    auto* ringRow = new QHBoxLayout(merge_);
    ringRow->setContentsMargins(0, 0, 0, 0);
    mergeRing_ = new ProgressRing(Qt::white, 18, 2.2);
    // The ring lies on top of the button; without this it would receive the mouse events meant for
    // the button.
    mergeRing_->setAttribute(Qt::WA_TransparentForMouseEvents);
    mergeRing_->hide();
    ringRow->addWidget(mergeRing_, 0, Qt::AlignCenter);
    connect(merge_, &QPushButton::clicked, this, [this] {
        runDetached(submit(QPointer<MergeTableDialog>(this)), QStringLiteral("merge tables"));
    });
    buttons->addWidget(merge_);
    layout->addLayout(buttons);

    // Must stay last: retry calls showState, which touches the pages, labels and buttons created
    // above.
    retry();
}

QSize MergeTableDialog::sizeHint() const
{
    return {kWidth, QWidget::sizeHint().height()};
}

// Resets the flags and shows the spinner before the request starts. Clearing error_ matters
// because a leftover text would bring the failure page back after a successful load.
void MergeTableDialog::retry()
{
    loading_ = true;
    error_.clear();
    showState();
    runDetached(load(QPointer<MergeTableDialog>(this)), QStringLiteral("merge meta"));
}

// Static, with the dialog passed as a QPointer, so the coroutine can outlive it. The dialog must
// still exist at the call, because its members are read before the first wait.
QCoro::Task<> MergeTableDialog::load(QPointer<MergeTableDialog> self)
{
    const qint64 tableId = self->tableId_;
    auto controller = self->container_.notifier(posControllerProvider);
    Json meta;
    std::exception_ptr failure;
    try {
        auto loading = controller->getMergeMeta(tableId);
        meta = co_await std::move(loading);
    } catch (const std::exception&) {
        // The exception is kept rather than handled here, since writing its text into the dialog
        // has to wait for the check that the dialog still exists.
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // The options are filled before showState runs, because showState decides from tableOptions_
    // whether to show the chips or the empty text.
    if (failure)
        self->error_ = errorMessage(failure);
    else
        self->showMeta(meta);
    self->loading_ = false;
    self->showState();
}

void MergeTableDialog::showMeta(const Json& meta)
{
    typeOptions_ = tables::mergeOptions(jsonMember(meta, "types"));
    tableOptions_ = tables::mergeOptions(jsonMember(meta, "tables"));
    // Choices from an earlier load are dropped, so a type or table that the new answer no longer
    // offers can't be submitted.
    chosenType_.reset();
    chosen_.clear();
    types_->clear();
    // Rows are added in the order of typeOptions_, which lets the `activated` handler use the row
    // as an index into it. Adding to an empty combo box also makes the first row current, which is
    // why the index is reset afterwards.
    for (const tables::MergeOption& type : typeOptions_)
        types_->addItem(type.name, type.id);
    // Nothing is chosen for the user, even a lone type.
    types_->setCurrentIndex(-1);
    showChips();
}

void MergeTableDialog::showChips()
{
    // This can run from the clicked signal of one of these chips, by way of toggle. Deleting at
    // once would destroy the sender while its signal is still being delivered, so deletion waits
    // for the event loop.
    for (QPushButton* chip : chips_)
        chip->deleteLater();
    chips_.clear();
    for (const tables::MergeOption& table : tableOptions_) {
        bool ok = false;
        // "12" gives 12 with ok true; "T-4" or "null" gives ok false, and the chip is shown but
        // disabled.
        const qint64 id = table.id.toLongLong(&ok);
        const bool chosen = ok && std::find(chosen_.begin(), chosen_.end(), id) != chosen_.end();
        QPushButton* chip = makeChoiceChip(table.name, chosen);
        chip->setObjectName(QStringLiteral("merge_table_chip"));
        // A table the cloud names without a whole-number id can't be sent.
        chip->setEnabled(ok);
        // The chip asks for the opposite of the state it was built with. That stays right because
        // toggle rebuilds the chips after each change.
        connect(chip, &QPushButton::clicked, this, [this, id, chosen] { toggle(id, !chosen); });
        chipFlow_->addWidget(chip);
        chips_.push_back(chip);
    }
}

// Keeps chosen_ free of duplicates and in the order of ticking: ticking 7, 3 and 9 and then
// unticking 3 leaves 7, 9. Asking for a state the table already has changes nothing in the list.
void MergeTableDialog::toggle(qint64 tableId, bool on)
{
    const auto found = std::find(chosen_.begin(), chosen_.end(), tableId);
    if (on && found == chosen_.end())
        chosen_.push_back(tableId);
    else if (!on && found != chosen_.end())
        chosen_.erase(found);
    showChips();
    refreshButtons();
}

void MergeTableDialog::showState()
{
    // Loading is tested first, so the spinner wins over whatever error or options are held. A
    // non-empty error_ is what marks a failed load.
    if (loading_)
        views_->setCurrentWidget(spinner_);
    else if (!error_.isEmpty())
        views_->setCurrentWidget(failed_);
    else
        views_->setCurrentWidget(form_);
    failure_->setText(error_);
    empty_->setVisible(tableOptions_.empty());
    chipArea_->setVisible(!tableOptions_.empty());
    refreshButtons();
    // The pages and the chip area differ in height, so the parent layout is told to ask for the
    // size hint again.
    updateGeometry();
}

void MergeTableDialog::refreshButtons()
{
    cancel_->setEnabled(!submitting_);
    // Merging needs a finished load without error, a chosen type and at least one table. submit
    // repeats the checks on the choice and on a running merge, but not those on loading_ and
    // error_.
    merge_->setEnabled(!submitting_ && !loading_ && error_.isEmpty() && chosenType_ && !chosen_.empty());
    merge_->setText(submitting_ ? QString() : l10nOf(this).t(QStringLiteral("Merge table")));
    mergeRing_->setVisible(submitting_);
    types_->setEnabled(!submitting_);
    chipArea_->setEnabled(!submitting_);
}

QCoro::Task<> MergeTableDialog::submit(QPointer<MergeTableDialog> self)
{
    // A second click that arrives while a merge is running ends here, so the request isn't sent
    // twice.
    if (!self || self->submitting_ || !self->chosenType_ || self->chosen_.empty())
        co_return;
    // Set before the wait below: it locks the inputs through refreshButtons and makes mayDismiss
    // refuse until the answer is in.
    self->submitting_ = true;
    self->refreshButtons();
    const qint64 tableId = self->tableId_;
    // The choices are copied, not moved out of the dialog, so after a failure they are still
    // selected for another attempt.
    std::vector<qint64> tables = self->chosen_;
    QString type = *self->chosenType_;
    auto controller = self->container_.notifier(posControllerProvider);
    std::exception_ptr failure;
    try {
        auto merging = controller->mergeTable(tableId, std::move(tables), std::move(type));
        co_await std::move(merging);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    // With the dialog gone there is nothing left to update, and neither success nor failure is
    // reported from here.
    if (!self)
        co_return;
    self->submitting_ = false;
    if (!failure) {
        self->accept(true);
        co_return;
    }
    QString text;
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException& refused) {
        // A refusal from the API shows its own message; other exceptions get a general translated
        // text instead of their technical one.
        text = refused.message();
    } catch (const std::exception&) {
        text = l10nOf(self).t(QStringLiteral("Save failed"));
    }
    // A failed merge is reported as a notice and not through error_, which would replace the form
    // with the load-failure page. If no host is found the notice is skipped, but the buttons are
    // still enabled again.
    if (OverlayHost* host = overlayHostFor(self))
        host->notices()->showNotice({text, NoticeTone::error});
    self->refreshButtons();
}

}  // namespace tillora
