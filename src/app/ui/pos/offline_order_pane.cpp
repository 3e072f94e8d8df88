/*
 * Draws the offline cart and sends changes back to it in a circle: a row's button or Clear calls
 * the cart's notifier, the cart's listener calls redraw(), and redraw() replaces the rows with new
 * ones built from the cart. No quantity or total is edited in place. A row holds a copy of its
 * line, which is right only until the next cart change. fitLines() measures the rows, so it runs
 * at the end of each redraw. A language change goes through retranslate(), which ends in the same
 * redraw().
 */
#include "ui/pos/offline_order_pane.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/l10n/app_localizations.h"
#include "data/pos/offline_register.h"
#include "ui/localization.h"
#include "ui/pos/order_types.h"
#include "ui/pos/quantity_stepper.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/body_scroll.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/fitted_text.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/tilo_pill.h"

namespace tillora {

namespace {

constexpr int kSide = 16;

// The four order types of the offline page, in its order.
constexpr const char* kTypes[] = {"takeaway", "dine_in", "delivery", "pick_up"};

// Reads the settings at each call and nothing in the pane listens to them, so changed settings
// show at the next redraw.
QString moneyText(state::Container& container, const QWidget* widget, double amount)
{
    return container.read(offlineRegisterSettingsProvider).format(l10nOf(widget).lang(), amount);
}

}  // namespace

// ---- OfflineLineRow ----

OfflineLineRow::OfflineLineRow(state::Container& container, const OfflineCartLine& line, QWidget* parent)
    : QWidget(parent),
      container_(container),
      line_(line),
      name_(new ElidedLabel),
      unit_(new FittedText),
      minus_(makeStepButton(glyphs::remove, QStringLiteral("offline_line_minus"))),
      qty_(new QLabel),
      plus_(makeStepButton(glyphs::add, QStringLiteral("offline_line_plus"))),
      total_(new FittedText)
{
    setObjectName(QStringLiteral("offline_line_") + line.productUuid);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    name_->setObjectName(QStringLiteral("offline_line_name"));
    name_->setText(l10nOf(parent).name(line.name));
    TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 600}).applyTo(name_);
    texts->addWidget(name_);
    unit_->setObjectName(QStringLiteral("offline_line_unit"));
    unit_->setText(moneyText(container, parent, line.price));
    TilloraType::text({.color = colors::color(colors::muted), .size = 12}).applyTo(unit_);
    texts->addWidget(unit_);
    row->addLayout(texts, 1);

    qty_->setObjectName(QStringLiteral("offline_line_qty"));
    qty_->setText(QString::number(line.qty));
    row->addWidget(makeQuantityStepper(minus_, qty_, plus_, QStringLiteral("offline_line_stepper")), 0,
                   Qt::AlignVCenter);
    // − at 1 takes the line away (setQty 0 removes).
    connect(minus_, &QAbstractButton::clicked, this, [this] {
        // line_ is the copy made when the row was built. From 2 this asks for 1, and the label
        // changes only when the pane builds a new row from the cart.
        container_.notifier(offlineCartProvider)->setQty(line_.productUuid, line_.qty - 1);
    });
    connect(plus_, &QAbstractButton::clicked, this, [this] {
        container_.notifier(offlineCartProvider)->setQty(line_.productUuid, line_.qty + 1);
    });

    total_->setObjectName(QStringLiteral("offline_line_total"));
    total_->setEdge(Qt::AlignTrailing);
    // The same width in each row lines the totals up in a column, whatever their length.
    total_->setFixedWidth(96);
    // A price of 2.5 with quantity 3 shows 7.5 in the till's money format.
    total_->setText(moneyText(container, parent, line.price * double(line.qty)));
    TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 700}).applyTo(total_);
    row->addWidget(total_, 0, Qt::AlignVCenter);
}

QString OfflineLineRow::nameText() const
{
    return name_->text();
}

QString OfflineLineRow::unitText() const
{
    return unit_->text();
}

QString OfflineLineRow::qtyText() const
{
    return qty_->text();
}

QString OfflineLineRow::totalText() const
{
    return total_->text();
}

// ---- OfflineOrderPane ----

OfflineOrderPane::OfflineOrderPane(state::Container& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      empty_(new QWidget),
      emptyTitle_(new QLabel),
      emptyText_(new QLabel),
      linesScroll_(nullptr),
      linesBox_(new QWidget),
      lines_(new QVBoxLayout(linesBox_)),
      totalLabel_(new QLabel),
      total_(new FittedText),
      note_(new QLabel),
      clear_(new QPushButton)
{
    setObjectName(QStringLiteral("offline_order_pane"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(10);

    // The order types: only a visual choice here.
    auto* chipBox = new QWidget;
    chipBox->setObjectName(QStringLiteral("offline_type_chips"));
    auto* chips = new FlowLayout(chipBox, 8);
    chips->setContentsMargins(kSide, 0, kSide, 0);
    for (const char* type : kTypes) {
        const QString value = QString::fromLatin1(type);
        // The chip starts without text; retranslate() fills it in at the end of the constructor.
        // The handler holds its own copy of value, since the loop's one is gone by the time of a
        // click.
        auto* chip = new TiloPill(QString(), value == orderType_, [this, value] {
            orderType_ = value;
            // Relies on chips_ having the order of kTypes: chip i stands for kTypes[i]. Each chip
            // is set, so the earlier choice is switched off in the same pass.
            for (std::size_t i = 0; i < chips_.size(); ++i)
                chips_[i]->setSelected(QString::fromLatin1(kTypes[i]) == orderType_);
        }, QIcon(), 40);
        chip->setObjectName(QStringLiteral("offline_type_") + value);
        chips->addWidget(chip);
        chips_.push_back(chip);
    }
    column->addWidget(chipBox);

    // No lines yet.
    empty_->setObjectName(QStringLiteral("offline_order_empty"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->setContentsMargins(kSide, 24, kSide, 24);
    emptyColumn->setSpacing(6);
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(glyphLabel(glyphs::receiptLong, 40, colors::color(colors::unselectedControl)), 0,
                           Qt::AlignHCenter);
    emptyTitle_->setAlignment(Qt::AlignCenter);
    TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 600}).applyTo(emptyTitle_);
    emptyColumn->addWidget(emptyTitle_);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(emptyText_);
    emptyColumn->addWidget(emptyText_);
    emptyColumn->addStretch(1);
    // The empty state and the line list have the same stretch. redraw() shows one and hides the
    // other, so the visible one gets the free height.
    column->addWidget(empty_, 1);

    linesBox_->setObjectName(QStringLiteral("offline_order_lines"));
    lines_->setContentsMargins(kSide, 0, kSide, 0);
    lines_->setSpacing(0);
    // This stretch stays the last item and pushes the rows to the top; redraw() inserts the rows
    // before it.
    lines_->addStretch(1);
    linesScroll_ = makeBodyScroll(linesBox_, QStringLiteral("offline_order_scroll"));
    column->addWidget(linesScroll_, 1);

    // Footer: the total, why there is no checkout, and Clear.
    column->addWidget(makeDivider());
    auto* totalRow = new QHBoxLayout;
    totalRow->setContentsMargins(kSide, 0, kSide, 0);
    TilloraType::brand(18, {.color = colors::color(colors::ink), .weight = 600}).applyTo(totalLabel_);
    totalRow->addWidget(totalLabel_);
    total_->setObjectName(QStringLiteral("offline_order_total"));
    total_->setEdge(Qt::AlignTrailing);
    TilloraType::brand(24, {.color = colors::color(colors::ink), .weight = 700}).applyTo(total_);
    totalRow->addWidget(total_, 1);
    column->addLayout(totalRow);
    note_->setObjectName(QStringLiteral("offline_checkout_note"));
    note_->setWordWrap(true);
    note_->setContentsMargins(kSide, 0, kSide, 0);
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(note_);
    column->addWidget(note_);
    clear_->setObjectName(QStringLiteral("offline_order_clear"));
    clear_->setProperty("variant", QStringLiteral("outlined"));
    clear_->setIcon(glyphIcon(glyphs::deleteOutline, colors::color(colors::error)));
    clear_->setCursor(Qt::PointingHandCursor);
    // Only the cart is emptied here; the rows go when its listener calls redraw().
    connect(clear_, &QPushButton::clicked, this, [this] { container_.notifier(offlineCartProvider)->clear(); });
    auto* clearRow = new QHBoxLayout;
    clearRow->setContentsMargins(kSide, 0, kSide, 0);
    clearRow->addWidget(clear_, 1);
    column->addLayout(clearRow);

    cart_ = container_.listen(
        offlineCartProvider,
        [self = QPointer<OfflineOrderPane>(this)](const std::vector<OfflineCartLine>*,
                                                  const std::vector<OfflineCartLine>&) {
            // The pointer is null once the pane is destroyed, so a late cart change is ignored.
            if (self)
                self->redraw();
        },
        false);
    // Gives the pane its first content: it sets the texts and then draws the cart as it stands.
    retranslate();
}

void OfflineOrderPane::setScrollsLines(bool scrolls)
{
    scrollsLines_ = scrolls;
    // Without inner scrolling the bar is switched off, because fitLines() makes the area as tall
    // as its content.
    linesScroll_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    fitLines();
}

void OfflineOrderPane::fitLines()
{
    if (scrollsLines_) {
        // Both limits are lifted because setFixedHeight() below sets both. Otherwise the list
        // would keep its old fixed height after a change back to the wide layout.
        linesScroll_->setMinimumHeight(0);
        linesScroll_->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        // With no rows the height is 0, so the box's own margins and stretch take no room.
        linesScroll_->setFixedHeight(rows_.empty() ? 0 : linesBox_->sizeHint().height());
    }
    // When the page scrolls as a whole, the empty state is kept at least 180 high.
    empty_->setMinimumHeight(scrollsLines_ ? 0 : 180);
}

void OfflineOrderPane::redraw()
{
    const std::vector<OfflineCartLine>& lines = container_.read(offlineCartProvider);
    for (OfflineLineRow* row : rows_) {
        // Taken out of the layout at once, so that the item count used for inserting below no
        // longer includes the old rows.
        lines_->removeWidget(row);
        // Deletion waits for the event loop, so the row is hidden now to keep it from showing
        // beside its replacement.
        row->hide();
        // The redraw can come from a click on this row's own button; deleting the row right away
        // would destroy the button while it is still sending its signal.
        row->deleteLater();
    }
    rows_.clear();
    for (const OfflineCartLine& line : lines) {
        auto* row = new OfflineLineRow(container_, line, linesBox_);
        // The last place belongs to the stretch: with two rows in, the count is 3 and the new row
        // goes in at index 2, below the others.
        lines_->insertWidget(lines_->count() - 1, row);
        rows_.push_back(row);
    }
    empty_->setVisible(lines.empty());
    linesScroll_->setVisible(!lines.empty());
    clear_->setVisible(!lines.empty());
    total_->setText(moneyText(container_, this, offlineCartTotal(lines)));
    // Has to follow the loop above, since the height is taken from the new rows.
    fitLines();
}

void OfflineOrderPane::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        retranslate();
}

void OfflineOrderPane::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        chips_[i]->setText(l10n.t(orderTypeLabel(QString::fromLatin1(kTypes[i]))));
        // A translated text changes the chip's width, so the flow layout is told to ask for its
        // size again.
        chips_[i]->updateGeometry();
    }
    emptyTitle_->setText(l10n.t(QStringLiteral("No Items in the Order")));
    emptyText_->setText(l10n.t(QStringLiteral("Tap products to add them")));
    totalLabel_->setText(l10n.t(QStringLiteral("Total")));
    note_->setText(l10n.t(QStringLiteral("Reconnect to download register prices and taxes before checkout.")));
    clear_->setText(l10n.t(QStringLiteral("Clear")));
    // The rows' names and amounts are written in their constructor, so a new language reaches them
    // only by building them again.
    redraw();
}

}  // namespace tillora
