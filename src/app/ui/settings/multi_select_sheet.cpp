/*
 * Lets the user tick options in a searchable list and hands back the chosen ids when "Done" is
 * pressed. The rows are built once, with rowBoxes_[i] belonging to options_[i]; searching only
 * hides rows and never changes the choice. selected_ holds the truth: a tap changes it through
 * toggle(), and showRows() copies it back to the checkboxes. Separately, mouse events on the
 * handle change share_, which sizeHint() turns into a height once replace() has asked for a new
 * layout.
 */
#include "ui/settings/multi_select_sheet.h"

#include <algorithm>

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

// Limits for share_, as parts of windowHeight(): with a height of 800 the sheet stays between 320
// and 760 pixels.
constexpr double kLowest = 0.40;
constexpr double kHighest = 0.95;

}  // namespace

namespace {

// A row that toggles wherever it is tapped, not only on its box and label.
class OptionRow : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

}  // namespace

// The widgets start without a parent and are adopted when the layout holding them is installed.
// The rows must exist before showRows() at the end, which indexes rowBoxes_ by option and sets the
// first check marks and the count.
MultiSelectSheet::MultiSelectSheet(const QString& title, std::vector<SettingOption> options, QStringList selected,
    QWidget* parent)
    : Overlay<QStringList>(parent), options_(std::move(options)), handle_(new QWidget), title_(new QLabel(title)),
      count_(new QLabel), search_(new QLineEdit), rows_(new QVBoxLayout), noResults_(new QLabel), done_(new QPushButton)
{
    setObjectName(QStringLiteral("multi_select_sheet"));
    // Keeps the first of each repeated id, so the count is right from the start: a, b, a becomes
    // a, b and shows 2.
    selected.removeDuplicates();
    selected_ = std::move(selected);

    // The drag handle: a short grey bar in a strip that takes the drag.
    handle_->setObjectName(QStringLiteral("multi_select_handle"));
    handle_->setFixedHeight(24);
    handle_->setCursor(Qt::SizeVerCursor);
    // The handle is a plain QWidget, so its mouse events are caught in eventFilter() and no
    // subclass is needed.
    handle_->installEventFilter(this);
    auto* bar = new QWidget;
    bar->setFixedSize(36, 4);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(colors::color(colors::outline).name()));
    auto* handleRow = new QHBoxLayout(handle_);
    // The margins of 10 above and below leave 4 of the strip's 24 pixels, just the height of the
    // bar.
    handleRow->setContentsMargins(0, 10, 0, 10);
    handleRow->addWidget(bar, 0, Qt::AlignCenter);

    title_->setObjectName(QStringLiteral("multi_select_title"));
    title_->setWordWrap(true);
    TilloraType::brand(17, {.color = colors::color(colors::ink)}).applyTo(title_);
    count_->setObjectName(QStringLiteral("multi_select_count"));
    TilloraType::text({.color = colors::color(colors::primary), .size = 15, .weight = 700}).applyTo(count_);
    auto* head = new QHBoxLayout;
    head->setSpacing(12);
    head->addWidget(title_, 1);
    head->addWidget(count_);

    search_->setObjectName(QStringLiteral("multi_select_search"));
    search_->addAction(glyphIcon(glyphs::search, colors::color(colors::muted)), QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, &MultiSelectSheet::setSearch);

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("multi_select_list"));
    list->setProperty("tilloraRole", "listArea");
    rows_->setContentsMargins(4, 4, 4, 4);
    rows_->setSpacing(2);
    for (const SettingOption& option : options_) {
        auto* row = new OptionRow(option.label);
        row->setObjectName(QStringLiteral("multi_select_option.") + option.id);
        row->setMinimumHeight(44);
        row->setCursor(Qt::PointingHandCursor);
        const QString id = option.id;
        // The lambda holds its own copy of the id, since it runs long after this loop has ended.
        connect(row, &QCheckBox::toggled, this, [this, id](bool on) { toggle(id, on); });
        rows_->addWidget(row);
        // One entry per option in the same order; showRows() relies on the equal index.
        rowBoxes_.push_back(row);
    }
    noResults_->setObjectName(QStringLiteral("multi_select_no_results"));
    noResults_->setAlignment(Qt::AlignCenter);
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(noResults_);
    rows_->addWidget(noResults_);
    // Takes up the spare height, so that a few remaining rows stay at the top of the list.
    rows_->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);
    list->setLayout(rows_);

    done_->setObjectName(QStringLiteral("multi_select_done"));
    done_->setCursor(Qt::PointingHandCursor);
    // The result is taken from selected_ and not from the rows, so chosen options that the search
    // hides are included.
    connect(done_, &QPushButton::clicked, this, [this] { accept(selected_); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 0, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(handle_);
    layout->addLayout(head);
    layout->addWidget(search_);
    layout->addWidget(scroll, 1);
    layout->addWidget(done_);
    retranslate();
    showRows();
}

// Serves both typing and calls from code. If the field differs, setText() emits textChanged and
// comes back here once, now with equal texts, so it ends there. When the user types, the texts are
// already equal and setText() is skipped, which would otherwise move the cursor to the end.
void MultiSelectSheet::setSearch(const QString& text)
{
    searchText_ = text;
    if (search_->text() != text)
        search_->setText(text);
    showRows();
}

std::vector<QCheckBox*> MultiSelectSheet::shownRows() const
{
    std::vector<QCheckBox*> shown;
    for (QCheckBox* row : rowBoxes_) {
        // isHidden() tells whether the row itself was hidden by the search. isVisible() would be
        // false for every row while the sheet is not on screen.
        if (!row->isHidden())
            shown.push_back(row);
    }
    return shown;
}

// Removing before adding keeps each id at most once and puts a newly ticked one last. From a, b,
// unticking a and ticking it again gives b, a.
void MultiSelectSheet::toggle(const QString& id, bool on)
{
    selected_.removeAll(id);
    if (on)
        selected_.append(id);
    count_->setText(QString::number(selected_.size()));
}

// Applies the search and the current choice to all rows. A label matches if it contains the text
// anywhere, in upper or lower case, and an empty search matches everything. With no options at
// all, the "No results" label is shown too.
void MultiSelectSheet::showRows()
{
    // The search text as typed: leading spaces count.
    const QString needle = searchText_.toLower();
    int shown = 0;
    for (size_t i = 0; i < options_.size(); ++i) {
        const bool matches = needle.isEmpty() || options_[i].label.toLower().contains(needle);
        QCheckBox* row = rowBoxes_[i];
        row->setHidden(!matches);
        // Without this, setChecked() would call toggle() and reorder the choice. With b, a chosen
        // and rows in the order a, b, ticking a and then b would turn it into a, b.
        const QSignalBlocker quiet(row);
        row->setChecked(selected_.contains(options_[i].id));
        shown += matches ? 1 : 0;
    }
    noResults_->setVisible(shown == 0);
    count_->setText(QString::number(selected_.size()));
}

// Measures the parent widget, with 800 as the height to reckon with when there is none.
int MultiSelectSheet::windowHeight() const
{
    return parentWidget() ? parentWidget()->height() : 800;
}

// At a window height of 800 and a share of 0.75 this gives 560 by 600; fractions of a pixel are
// cut off.
QSize MultiSelectSheet::sizeHint() const
{
    return {560, int(windowHeight() * share_)};
}

// Exactly 0.40 keeps the sheet open and 0.39 closes it, while 1.2 is cut to 0.95. When it closes,
// share_ is left as it was.
void MultiSelectSheet::dragTo(double share)
{
    if (share < kLowest) {
        dismiss();
        return;
    }
    share_ = std::min(share, kHighest);
    replace();
}

void MultiSelectSheet::replace()
{
    // The host places the sheet again when its layout asks for it.
    updateGeometry();
    layout()->invalidate();
}

bool MultiSelectSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == handle_) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Uses the global position because the handle moves with the sheet, so positions
            // relative to the handle would shift during the drag.
            dragStartY_ = int(static_cast<QMouseEvent*>(event)->globalPosition().y());
            dragStartShare_ = share_;
            return true;
        }
        if (event->type() == QEvent::MouseMove && (static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton)) {
            const int moved = int(static_cast<QMouseEvent*>(event)->globalPosition().y()) - dragStartY_;
            // Reckoned from the start of the drag, so clamping loses no movement. With a height of
            // 800 and a start at 0.75, moving up 80 pixels gives 0.85 and moving down 320 gives
            // 0.35, which is shown as 0.40. The max() avoids dividing by a height of zero.
            const double share = dragStartShare_ - double(moved) / std::max(1, windowHeight());
            // While dragging it stops at the lowest height; letting go there closes it.
            share_ = std::clamp(share, kLowest, kHighest);
            replace();
            return true;
        }
        // Passes the share on unclamped, so that letting go at 0.35 closes the sheet. A plain
        // click has moved by 0 and keeps the height.
        if (event->type() == QEvent::MouseButtonRelease) {
            const int moved = int(static_cast<QMouseEvent*>(event)->globalPosition().y()) - dragStartY_;
            dragTo(dragStartShare_ - double(moved) / std::max(1, windowHeight()));
            return true;
        }
    }
    return Overlay<QStringList>::eventFilter(watched, event);
}

void MultiSelectSheet::changeEvent(QEvent* event)
{
    Overlay<QStringList>::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        retranslate();
}

// Covers only the sheet's own words. The title and option labels were passed in as finished text
// and stay as they are after a language change.
void MultiSelectSheet::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    search_->setPlaceholderText(l10n.t(QStringLiteral("Search")));
    noResults_->setText(l10n.t(QStringLiteral("No results")));
    done_->setText(l10n.t(QStringLiteral("Done")));
}

}  // namespace tillora
