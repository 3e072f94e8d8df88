/*
 * Shows a basket snapshot as a header, a scrolling list of lines and a totals block. Each new
 * snapshot or locale change renders all three again: header and totals are torn down and rebuilt,
 * while line widgets are reused by id so their running animations survive. A new snapshot is also
 * compared with an index of the previous one, and a line that has grown is highlighted for a while
 * and scrolled to. The highlighted id is kept in the basket, not only in the row, so renders
 * during that time keep it lit.
 */
#include "ui/screens/customer_display_basket.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/localization.h"
#include "ui/screens/customer_display_powered_by.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/divider.h"

namespace tillora {

namespace {

constexpr int kMaxWidth = 860;

// Takes items out until none is left, deleting widgets at once so that old and new content never
// share the layout. A nested layout is itself the item, so it is emptied first and then freed by
// the delete at the end; spacers need only that delete.
void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget())
            delete widget;
        else if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

QLabel* chip(const QString& text, const char* name, QRgb background, QRgb foreground)
{
    auto* label = new QLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    TilloraType::brand(13, {.color = colors::color(foreground), .weight = 600}).applyTo(label);
    // HexArgb keeps the alpha of the colour in the style sheet; the default name() would drop it.
    label->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 12px; padding: 4px 12px; }")
                             .arg(colors::color(background).name(QColor::HexArgb)));
    return label;
}

QLabel* textLabel(const char* name)
{
    auto* label = new QLabel;
    label->setObjectName(QString::fromLatin1(name));
    label->setWordWrap(true);
    return label;
}

}  // namespace

// The row is built empty, and setLine fills it as often as needed. Each step of the highlight
// tween asks for a repaint, and paintEvent reads the level from the tween.
CustomerDisplayLine::CustomerDisplayLine(QWidget* parent)
    : QWidget(parent),
      quantity_(new QLabel),
      name_(textLabel("cd_line_name")),
      options_(textLabel("cd_line_options")),
      takeaway_(nullptr),
      note_(textLabel("cd_line_note")),
      price_(new QLabel),
      highlight_([this](double) { update(); })
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 14);
    layout->setSpacing(16);

    quantity_->setObjectName(QStringLiteral("cd_line_qty"));
    quantity_->setFixedSize(42, 42);
    quantity_->setAlignment(Qt::AlignCenter);
    keepLeftToRight(quantity_);
    TilloraType::brand(15, {.color = colors::color(colors::onPrimaryContainer), .weight = 700}).applyTo(quantity_);
    quantity_->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 12px; }")
                                 .arg(colors::color(colors::primaryContainer).name()));
    layout->addWidget(quantity_, 0, Qt::AlignTop);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(3);
    TilloraType::brand(17, {.color = colors::color(colors::ink), .weight = 600}).applyTo(name_);
    middle->addWidget(name_);
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(options_);
    middle->addWidget(options_);
    takeaway_ = chip(QString(), "cd_line_takeaway", colors::surfaceContainer, colors::muted);
    auto* tagRow = new QHBoxLayout;
    tagRow->setContentsMargins(0, 2, 0, 0);
    tagRow->addWidget(takeaway_);
    tagRow->addStretch(1);
    middle->addLayout(tagRow);
    QFont italic = TilloraType::text({.color = colors::color(colors::muted), .size = 14}).font();
    italic.setItalic(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(note_);
    // Set after applyTo so that the italic font is the last one the label receives.
    note_->setFont(italic);
    middle->addWidget(note_);
    layout->addLayout(middle, 1);

    price_->setObjectName(QStringLiteral("cd_line_price"));
    keepLeftToRight(price_);
    TilloraType::brand(17, {.color = colors::color(colors::ink), .weight = 600}).applyTo(price_);
    layout->addWidget(price_, 0, Qt::AlignTop);
}

// Sets or hides every field on each call, because a reused row still carries the texts of the
// earlier snapshot. The object name follows the id: line "7" becomes "cd_line_7".
void CustomerDisplayLine::setLine(const BasketLineView& line)
{
    const AppLocalizations l10n = l10nOf(this);
    setObjectName(QStringLiteral("cd_line_") + line.id);
    for (QLabel* label : {name_, options_, note_})
        alignToStart(label, l10n.isRtl());
    quantity_->setText(line.quantity + QStringLiteral("×"));
    name_->setText(line.name);
    options_->setText(line.options);
    options_->setVisible(!line.options.isEmpty());
    takeaway_->setText(l10n.t(QStringLiteral("Takeaway")));
    takeaway_->setVisible(line.takeaway);
    note_->setText(line.note);
    note_->setVisible(!line.note.isEmpty());
    price_->setText(line.price);
}

// Runs towards 1 or 0 over kMove, so the highlight fades in and out instead of switching.
void CustomerDisplayLine::setHighlighted(bool highlighted)
{
    highlight_.animateTo(highlighted ? 1.0 : 0.0, CustomerDisplayBasket::kMove, Tween::easeOut());
}

void CustomerDisplayLine::paintEvent(QPaintEvent*)
{
    const double level = highlight_.value();
    if (level <= 0)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The level scales the opacity: halfway through the fade, 0.5 gives 0.05, and the full
    // highlight gives 0.10. The labels are child widgets and are drawn on top of it.
    painter.setBrush(colors::withAlpha(colors::primary, 0.10 * level));
    painter.drawRoundedRect(rect().adjusted(4, 2, -4, -2), 12, 12);
}

// The first snapshot becomes the baseline for later comparisons and is only rendered, so opening
// the display highlights nothing.
CustomerDisplayBasket::CustomerDisplayBasket(const Json& snapshot, QWidget* parent)
    : QWidget(parent),
      snapshot_(snapshot),
      seen_(basketIndex(snapshot)),
      header_(new QVBoxLayout),
      scroll_(new QScrollArea),
      lines_(new QVBoxLayout),
      totals_(new QVBoxLayout),
      scrollTween_([this](double value) { scroll_->verticalScrollBar()->setValue(int(std::lround(value))); })
{
    setObjectName(QStringLiteral("cd_basket"));
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* column = new QWidget;
    // With margins of 24 on both sides, the column stops growing once the widget is 908 wide (860
    // + 48), and the layout centres it in what is left.
    column->setMaximumWidth(kMaxWidth);
    outer->addWidget(column, 1);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    header_->setContentsMargins(4, 0, 4, 16);
    layout->addLayout(header_);
    layout->addWidget(makeDivider());

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("cd_lines"));
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(0, 8, 0, 8);
    listLayout->setSpacing(0);
    listLayout->addLayout(lines_);
    // Takes up the spare height, so a short basket stays at the top of the list.
    listLayout->addStretch(1);
    lines_->setSpacing(0);
    scroll_->setObjectName(QStringLiteral("cd_line_list"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidget(list);
    layout->addWidget(scroll_, 1);

    auto* totals = new QFrame;
    totals->setObjectName(QStringLiteral("cd_totals"));
    // The selector names the frame because QLabel is a QFrame too; a bare QFrame rule would put
    // the background and border on each label inside.
    totals->setStyleSheet(QStringLiteral("QFrame#cd_totals { background: %1; border: none; border-top: 1px solid %2; "
                                         "border-bottom-left-radius: 20px; border-bottom-right-radius: 20px; }")
                              .arg(colors::color(colors::white).name(), colors::color(colors::outlineVariant).name()));
    totals->setLayout(totals_);
    totals_->setContentsMargins(24, 16, 24, 12);
    totals_->setSpacing(6);
    layout->addWidget(totals);

    render();
}

// The order matters. The grown line is found against the old index, so seen_ may only be replaced
// afterwards, and the rows must be rendered before flash can light one that has just been added.
// When nothing grew, a highlight from an earlier snapshot runs on.
void CustomerDisplayBasket::setSnapshot(const Json& snapshot)
{
    snapshot_ = snapshot;
    BasketIndex next = basketIndex(snapshot_);
    const std::optional<QString> grown = grownBasketLine(seen_, snapshot_);
    seen_ = std::move(next);
    render();
    if (grown)
        flash(*grown);
}

// Labels hold finished, translated text, so a new language needs a full render; the snapshot
// itself is unchanged and nothing flashes.
void CustomerDisplayBasket::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        render();
}

void CustomerDisplayBasket::render()
{
    renderHeader();
    renderLines();
    renderTotals();
}

void CustomerDisplayBasket::renderHeader()
{
    clearLayout(header_);
    const AppLocalizations l10n = l10nOf(this);
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    QString customer = basketCustomerName(snapshot_, l10n.lang());
    if (customer.isEmpty())
        customer = l10n.t(QStringLiteral("Guest"));
    auto* name = new QLabel(customer);
    name->setObjectName(QStringLiteral("cd_customer"));
    alignToStart(name, l10n.isRtl());
    TilloraType::brand(24, {.color = colors::color(colors::ink), .weight = 600}).applyTo(name);
    row->addWidget(name, 1);
    const QString orderType = basketOrderTypeName(snapshot_);
    // A basket without an order type gets no chip at all, while the item count is shown in any
    // case.
    if (!orderType.isEmpty())
        row->addWidget(chip(l10n.t(orderType), "cd_order_type", colors::surfaceContainer, colors::muted));
    row->addWidget(chip(basketItemCount(snapshot_) + u' ' + l10n.t(QStringLiteral("items")), "cd_item_count",
                        colors::primaryContainer, colors::onPrimaryContainer));
    header_->addLayout(row);
}

// Empties the layout without deleting the rows, then adds them again in snapshot order, creating a
// row only for an id that has none. Rows whose id is gone are deleted last. Three lines give three
// rows and two dividers, as a divider goes in before each row but the first.
void CustomerDisplayBasket::renderLines()
{
    const QString language = l10nOf(this).lang();
    std::map<QString, QPointer<CustomerDisplayLine>> kept;
    // Rows are kept by line id, so a highlight fading in carries on.
    while (QLayoutItem* item = lines_->takeAt(0)) {
        // Deleting a layout item leaves its widget alive. Dividers are therefore deleted by hand,
        // while rows stay children of the list until they are placed again.
        if (QWidget* widget = item->widget(); widget && !qobject_cast<CustomerDisplayLine*>(widget))
            delete widget;
        delete item;
    }
    bool first = true;
    for (const Json* line : basketLines(snapshot_)) {
        const BasketLineView view = basketLineView(*line, language);
        if (kept.contains(view.id))
            continue;  // the same id twice: one row
        CustomerDisplayLine* row = nullptr;
        // The pointer is tested as well as the key, since a QPointer turns null when its widget
        // has been destroyed elsewhere.
        if (auto found = rows_.find(view.id); found != rows_.end() && found->second)
            row = found->second;
        else
            row = new CustomerDisplayLine;
        if (!first)
            lines_->addWidget(makeDivider());
        first = false;
        // The row joins the list before setLine, so the localization lookup there starts from a
        // widget that already has its parent.
        lines_->addWidget(row);
        row->setLine(view);
        // Compares an optional with the id, so with no highlighted line this is false for every
        // row.
        row->setHighlighted(highlighted_ == view.id);
        kept[view.id] = row;
    }
    // Has to run before rows_ is replaced: the old map is the only place that still knows the rows
    // left out of the snapshot.
    for (auto& [id, row] : rows_) {
        if (row && !kept.contains(id))
            delete row.data();
    }
    rows_ = std::move(kept);
}

void CustomerDisplayBasket::renderTotals()
{
    clearLayout(totals_);
    const AppLocalizations l10n = l10nOf(this);
    const auto addRow = [&](const QString& label, const QString& money, double size, int weight,
                            const char* valueName) {
        auto* row = new QHBoxLayout;
        auto* name = new QLabel(label);
        alignToStart(name, l10n.isRtl());
        TilloraType::text({.color = colors::color(weight > 500 ? colors::ink : colors::muted), .size = size,
                           .weight = weight})
            .applyTo(name);
        auto* value = new QLabel(money);
        if (valueName)
            value->setObjectName(QString::fromLatin1(valueName));
        keepLeftToRight(value);
        TilloraType::brand(size, {.color = colors::color(colors::ink), .weight = weight}).applyTo(value);
        row->addWidget(name, 1);
        row->addWidget(value);
        totals_->addLayout(row);
    };
    const std::vector<BasketTotalRow> rows = basketTotalRows(snapshot_, l10n.lang());
    // Labels marked for translation are looked up as keys; the others are shown as they came.
    for (const BasketTotalRow& row : rows)
        addRow(row.translate ? l10n.t(row.label) : row.label, row.money, 15, 400, nullptr);
    // Separates the detail rows from the total, so without detail rows there is no divider.
    if (!rows.empty())
        totals_->addWidget(makeDivider());
    auto* totalRow = new QHBoxLayout;
    auto* totalLabel = new QLabel(l10n.t(QStringLiteral("Total")));
    alignToStart(totalLabel, l10n.isRtl());
    TilloraType::brand(22, {.color = colors::color(colors::ink), .weight = 600}).applyTo(totalLabel);
    // The total is read from the snapshot and not added up from the rows above, so both have to
    // arrive consistent.
    auto* totalValue = new QLabel(displayMoney(jsonMember(snapshot_, "total")));
    totalValue->setObjectName(QStringLiteral("cd_total_value"));
    keepLeftToRight(totalValue);
    TilloraType::brand(34, {.color = colors::color(colors::ink), .weight = 700}).applyTo(totalValue);
    totalRow->addWidget(totalLabel, 1, Qt::AlignVCenter);
    totalRow->addWidget(totalValue, 0, Qt::AlignVCenter);
    totals_->addLayout(totalRow);
    totals_->addWidget(new CustomerDisplayPoweredBy);
}

// Lights one row and puts out the others, then plans two later steps: clearing the highlight after
// kHighlight and scrolling on the next turn of the event loop.
void CustomerDisplayBasket::flash(const QString& lineId)
{
    // Restarts the countdown. If a second line grows 1500 ms after the first, its highlight lasts
    // until 3500 ms instead of being cleared at 2000 ms by the earlier timer.
    highlightTimer_.stop();
    highlighted_ = lineId;
    for (auto& [id, row] : rows_) {
        if (row)
            row->setHighlighted(id == lineId);
    }
    QPointer<CustomerDisplayBasket> self(this);
    highlightTimer_.start(kHighlight, [self] {
        if (!self)
            return;
        // Cleared before the rows fade out, so a later render does not light the line again.
        self->highlighted_.reset();
        for (auto& [id, row] : self->rows_) {
            if (row)
                row->setHighlighted(false);
        }
    });
    // Once the new rows are laid out, so the list knows how far it scrolls.
    QTimer::singleShot(0, this, [this, lineId] { scrollTo(lineId); });
}

void CustomerDisplayBasket::scrollTo(const QString& lineId)
{
    // Pending layout work is finished before the range is read; otherwise the maximum could still
    // describe the rows of the previous snapshot.
    if (QWidget* list = scroll_->widget())
        list->layout()->activate();
    QApplication::sendPostedEvents(scroll_->widget(), QEvent::LayoutRequest);
    const int greatest = scroll_->verticalScrollBar()->maximum();
    // The whole list fits, so there is nowhere to scroll.
    if (greatest <= 0)
        return;
    const std::vector<const Json*> lines = basketLines(snapshot_);
    const auto at = std::find_if(lines.begin(), lines.end(),
                                 [&](const Json* line) { return basketLineId(*line) == lineId; });
    // Another snapshot may have removed the line between flash and this call.
    if (at == lines.end())
        return;
    const auto position = double(at - lines.begin());
    const auto count = double(lines.size());
    // Places the line by its share of the list, not by its pixel position: with 5 lines and a
    // maximum of 400, index 2 goes to 400 * 2 / 4 = 200. The last line goes straight to the
    // maximum, which also keeps a single line from dividing by zero.
    const double target = position < count - 1 ? greatest * position / (count - 1) : greatest;
    // Starts from where the bar stands now, which may differ from the last animated value if the
    // list was scrolled by hand.
    scrollTween_.jumpTo(scroll_->verticalScrollBar()->value());
    scrollTween_.animateTo(std::clamp(target, 0.0, double(greatest)), kMove, Tween::easeOutCubic());
}

}  // namespace tillora
