/*
 * Draws the plan of tables by floor and answers taps on them, as a view of its own or inside the
 * picker dialog. Changes of the tables, the offline state, the chosen floor, the language or the
 * font all lead to rebuild, which makes a whole new body from the provider's current value. The
 * members for cards, headers, chips, legend and message describe the latest build only. A tap
 * opens the table's detail or, in picker mode, ends the picker or hands a taken table to
 * pickOccupiedTable.
 */
#include "ui/screens/pos_tables_screen/tables_view.h"

#include <algorithm>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/l10n/app_localizations.h"
#include "data/pos/pos_tables.h"
#include "data/remote/failure_text.h"
#include "ui/localization.h"
#include "ui/pos/product_grid.h"
#include "ui/screens/pos_orders_screen/pull_scroll.h"
#include "ui/screens/pos_tables_screen/floor_chips.h"
#include "ui/screens/pos_tables_screen/table_card.h"
#include "ui/screens/pos_tables_screen/table_detail_dialog.h"
#include "ui/screens/pos_tables_screen/table_floors.h"
#include "ui/screens/pos_tables_screen/table_grid.h"
#include "ui/screens/pos_tables_screen/table_legend.h"
#include "ui/screens/pos_tables_screen/table_pick.h"
#include "ui/screens/pos_tables_screen/table_status.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

constexpr int kPlaceholders = 4;

QLabel* plainText(const QString& text, const QColor& color, double size, int weight = 400)
{
    auto* label = new QLabel(text);
    // Table data and failure texts pass through here; plain text keeps angle brackets in a name
    // from being read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    TilloraType::text({.color = color, .size = size, .weight = weight}).applyTo(label);
    return label;
}

// A floor's count: a table icon and the number of its tables, on a pill.
QWidget* countBadge(int count, double scale)
{
    auto* badge = new QWidget;
    badge->setObjectName(QStringLiteral("floor_count"));
    badge->setStyleSheet(QStringLiteral("#floor_count { background: #F3F0EA; border-radius: 10px; }"));
    auto* row = new QHBoxLayout(badge);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(4);
    row->addWidget(glyphLabel(glyphs::tableRestaurant, int(14 * scale), colors::color(colors::muted)));
    row->addWidget(plainText(QString::number(count), colors::color(colors::muted), 12 * scale, 600));
    return badge;
}

}  // namespace

// pickerMode_ is fixed here apart from picker_, so that a tap after the picker has gone does
// nothing instead of opening a detail as the plain view would.
TablesView::TablesView(state::Container& container, Overlay<Json>* picker, QWidget* parent)
    : QWidget(parent), container_(container), pickerMode_(picker != nullptr), picker_(picker), scroll_(new PullScroll)
{
    setObjectName(QStringLiteral("tables_view"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    scroll_->setObjectName(QStringLiteral("tables_scroll"));
    scroll_->setPullEnabled(true);
    // Nothing is redrawn here; the invalidated provider reports back through the listener below.
    connect(scroll_, &PullScroll::pulled, this, [this] { container_.invalidate(posTablesProvider); });
    column->addWidget(scroll_);

    // The guarded pointer turns a late call into nothing once the view has been destroyed.
    const auto redraw = [self = QPointer<TablesView>(this)](const auto*, const auto&) {
        if (self)
            self->rebuild();
    };
    tables_ = container_.listen(posTablesProvider, redraw);
    offline_ = container_.listen(posOfflineProvider, redraw);
    rebuild();
}

// Takes a floor name, or nullopt for all floors. The choice is kept across rebuilds, and rebuild
// decides whether it still applies to the floors in the reply.
void TablesView::selectFloor(std::optional<QString> floor)
{
    if (floor == floor_)
        return;  // the selected chip stays selected
    floor_ = std::move(floor);
    rebuild();
}

// Cards of the latest build in drawing order. They are held by guarded pointers, so a card that
// has been deleted is skipped.
std::vector<TableCard*> TablesView::cards() const
{
    std::vector<TableCard*> out;
    for (const QPointer<TableCard>& card : cards_) {
        if (card)
            out.push_back(card);
    }
    return out;
}

QStringList TablesView::floorHeaders() const
{
    return headers_;
}

// Texts and the text scale are fixed into the widgets while they are built, so a new language or
// font needs a full rebuild.
void TablesView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::FontChange)
        rebuild();
}

void TablesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Built before it had a window, it may have spoken the wrong language.
    if (l10nOf(this).lang() != builtLanguage_)
        rebuild();
}

void TablesView::rebuild()
{
    const AppLocalizations l10n = l10nOf(this);
    // Remembered for showEvent, which rebuilds when the language found by then differs.
    builtLanguage_ = l10n.lang();
    const double textScale = textScaleOf(this);
    // Everything that points into the old body is dropped first; sections refill cards_ and
    // headers_ as they are added, and the other members stay empty unless their branch sets them.
    cards_.clear();
    headers_.clear();
    chips_ = nullptr;
    legend_ = nullptr;
    message_ = nullptr;
    placeholders_ = 0;

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("tables_body"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);

    // A refresh keeps what was shown until the new reply is in.
    const state::AsyncValue<Json>& value = container_.read(posTablesProvider);
    const Json* reply = value.isLoading() ? value.valueOrNull() : value.dataOrNull();
    // The second half covers a retry after a failure: loading, no earlier value, but an error
    // still known. The message then stays up instead of giving way to placeholders.
    if (value.isError() || (value.isLoading() && !reply && value.hasError())) {
        shows_ = Shows::failed;
        message_ = plainText(failureText(value.error(), QStringLiteral("ApiException")), colors::color(colors::error), 15);
        message_->setObjectName(QStringLiteral("tables_message"));
        message_->setAlignment(Qt::AlignCenter);
        column->addStretch(1);
        column->addWidget(message_);
        column->addStretch(1);
    } else if (!reply) {
        shows_ = Shows::loading;
        auto* grid = new TableGrid(textScale);
        for (int i = 0; i < kPlaceholders; ++i)
            grid->addCell(new TableCardPlaceholder);
        placeholders_ = kPlaceholders;
        column->addWidget(grid);
        column->addStretch(1);
    } else {
        // The legend comes before the check for rows, so a branch without tables still shows its
        // statuses.
        legend_ = new TableLegend(tables::planStatuses(*reply), textScale);
        column->addWidget(legend_);
        const std::vector<Json> rows = tables::planTables(*reply);
        if (rows.empty()) {
            shows_ = Shows::empty;
            column->addStretch(1);
            column->addWidget(glyphLabel(glyphs::tableRestaurant, 48, colors::color(colors::hint)), 0, Qt::AlignHCenter);
            message_ = plainText(l10n.t(QStringLiteral("No tables configured for this branch")),
                                 colors::color(colors::ink), 16, 600);
            message_->setObjectName(QStringLiteral("tables_message"));
            message_->setAlignment(Qt::AlignCenter);
            column->addWidget(message_);
            QLabel* hint = plainText(l10n.t(QStringLiteral("Add floors, zones & tables under Admin.")),
                                     colors::color(colors::muted), 14);
            hint->setAlignment(Qt::AlignCenter);
            column->addWidget(hint);
            column->addStretch(1);
        } else {
            shows_ = Shows::plan;
            const std::vector<tables::FloorGroup> groups = tables::floorGroups(rows);
            QStringList names;
            for (const tables::FloorGroup& group : groups)
                names.append(group.name);
            // A chosen floor that is not in this reply counts as no choice, but floor_ itself is
            // kept. With "Patio" chosen and only "Main" and "Bar" in the reply, both are shown;
            // once "Patio" is back, it is the one shown again.
            const std::optional<QString> shown = floor_ && names.contains(*floor_) ? floor_ : std::nullopt;
            // With a single floor there is nothing to choose between, so the chips are left out.
            if (groups.size() >= 2) {
                chips_ = new FloorChips(names, shown,
                                        [self = QPointer<TablesView>(this)](std::optional<QString> floor) {
                                            if (self)
                                                self->selectFloor(std::move(floor));
                                        },
                                        this);
                column->addWidget(chips_);
            }
            for (const tables::FloorGroup& group : groups) {
                if (!shown || group.name == *shown)
                    column->addWidget(floorSection(group.name, group.tables, textScale));
            }
            column->addStretch(1);
        }
    }

    // The old body goes once the new one is in place (a tap may be on its way out of it).
    QWidget* old = scroll_->takeWidget();
    // takeWidget had to release the old body beforehand: a scroll area deletes the widget it still
    // holds when it gets another, and the card or chip whose click led here may be inside it.
    scroll_->setWidget(body);
    // Must follow setWidget, which switches the background fill on.
    body->setAutoFillBackground(false);
    if (old)
        old->deleteLater();
    body_ = body;
}

// Builds one floor's header and grid, and also appends to headers_ and cards_, so the order of
// calls from rebuild is the order that cards() and floorHeaders() report.
QWidget* TablesView::floorSection(const QString& name, const std::vector<Json>& tables, double textScale)
{
    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("floor_section"));
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    // The header never shrinks below its normal size: a text scale of 0.8 still gives a 16 title,
    // 1.5 gives 24. The grid and the cards get the scale as it is.
    const double scale = std::max(1.0, textScale);
    QLabel* title = plainText(name, colors::color(colors::ink), 16 * scale, 700);
    title->setObjectName(QStringLiteral("floor_name"));
    title->setWordWrap(false);
    header->addWidget(title);
    header->addWidget(countBadge(int(tables.size()), scale));
    header->addStretch(1);
    column->addLayout(header);
    headers_.append(name + QLatin1Char(' ') + QString::number(tables.size()));

    auto* grid = new TableGrid(textScale);
    for (const Json& table : tables) {
        auto* card = new TableCard(table, textScale);
        // The table is captured by copy, because the rows it comes from are local to rebuild and
        // gone by the time of a click.
        connect(card, &QAbstractButton::clicked, this, [this, table] { tap(table); });
        grid->addCell(card);
        cards_.emplace_back(card);
    }
    column->addWidget(grid);
    return section;
}

void TablesView::tap(const Json& table)
{
    // Read at the time of the tap, not at the time of the build. Outside picker mode an offline
    // tap does nothing.
    const bool offline = container_.read(posOfflineProvider);
    if (!pickerMode_) {
        if (!offline)
            showTableDetail(table);
        return;
    }
    if (!picker_ || picker_->isFinished())
        return;
    // Offline, a taken table is picked just like a free one, without its order being looked up or
    // loaded.
    if (offline || !tables::isOccupied(table)) {
        picker_->accept(tables::picked(table));
        return;
    }
    // The task is given the weak container, the picker and the table but not this view, so it does
    // not depend on the view while it waits.
    runDetached(pickOccupiedTable(container_.weak(), picker_, table), QStringLiteral("table picker"));
}

void TablesView::showTableDetail(const Json& table)
{
    const std::optional<qint64> id = tables::idOf(jsonMember(table, "id"));
    if (!id)
        return;  // nothing the cloud could show
    // The qualified name is needed: inside the class, the plain name would find this one-argument
    // member and not the free function.
    tillora::showTableDetail(container_, this, *id, jsonText(jsonMember(table, "name")));
}

}  // namespace tillora
