/*
 * Shows the branch's tables as tiles and lets the user pick one. showTablePicker puts a
 * TablePickerDialog on the overlay host; the dialog listens to posTablesProvider and passes each
 * state to TablePlanView, whose tiles report taps back to choose. A free table ends the dialog
 * with that table as its result, and the register's state is left to the caller. A taken table
 * with an editable order is first loaded for editing, with order type and table set here, and the
 * result is then only the "__loaded__" marker. Callers have to tell these two results apart.
 */
#include "ui/pos/pos_table_picker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/l10n/app_localizations.h"
#include "data/pos/pos_controller.h"
#include "data/pos/pos_selected_table.h"
#include "data/pos/pos_tables.h"
#include "ui/cart/cart_controller.h"
#include "ui/app_keys.h"
#include "ui/admin/list_parts.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/pos/register_error_text.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/body_scroll.h"
#include "ui/widgets/dialog_close_button.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

constexpr QRgb kFree = 0xFF178252;
constexpr QRgb kTaken = 0xFFF5A800;
constexpr int kTileWidth = 132;
constexpr int kTileHeight = 96;

// Accepts both shapes of status and lowers the case for the comparisons in tableIsFree: {"status":
// {"id": "Available"}} and {"status": "AVAILABLE"} both give "available".
QString statusIdOf(const Json& row)
{
    const Json& status = jsonMember(row, "status");
    return jsonText(status.is_object() ? jsonMember(status, "id") : status).toLower();
}

// A floor or zone as the plan names it: a text, or an object with a name.
QString placeName(const Json& value)
{
    return jsonText(value.is_object() ? jsonMember(value, "name") : value);
}

// The selected table as the register keeps it.
Json pickedTable(const Json& row)
{
    // Only these four fields are kept; the row's status and order are left behind, so the
    // selection does not carry a copy of them that could go stale.
    return Json{{"id", jsonMember(row, "id")},
                {"name", jsonMember(row, "name")},
                {"floor", jsonMember(row, "floor")},
                {"zone", jsonMember(row, "zone")}};
}

}  // namespace

// The plan may be a bare array or an object with a "tables" array; without either the result is
// empty. Entries that are not objects are skipped, so [{"id": 1}, null, 3] gives one row. The rows
// are copies and do not depend on the plan afterwards.
std::vector<Json> tablePlanRows(const Json& plan)
{
    const Json& listed = plan.is_array() ? plan : jsonMember(plan, "tables");
    std::vector<Json> rows;
    if (!listed.is_array())
        return rows;
    for (const Json& row : listed) {
        if (row.is_object())
            rows.push_back(row);
    }
    return rows;
}

// The status alone is not enough: a table marked "available" that still carries an order object
// counts as taken. A null order does not count as one.
bool tableIsFree(const Json& row)
{
    const QString status = statusIdOf(row);
    const Json& order = jsonMember(row, "order");
    return (status == QLatin1String("available") || status == QLatin1String("free")) && !order.is_object();
}

// Null unless the order may be edited and has an id to load it by. The flag has to be JSON true,
// so a missing flag or the text "true" means no. The pointer leads into the row's data, so use it
// only while the row is alive.
const Json* editableTableOrder(const Json& row)
{
    const Json& order = jsonMember(row, "order");
    if (!order.is_object() || jsonMember(order, "allow_edit") != Json(true) || jsonMember(order, "id").is_null())
        return nullptr;
    return &order;
}

// ---- TableTile ----

TableTile::TableTile(Json row, QWidget* parent) : QAbstractButton(parent), row_(std::move(row))
{
    setObjectName(QStringLiteral("table_tile_") + jsonText(jsonMember(row_, "id")));
    setText(jsonText(jsonMember(row_, "name")));
    setCursor(Qt::PointingHandCursor);
    // Tapping a tile leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kTileWidth, kTileHeight);
}

QSize TableTile::sizeHint() const
{
    return {kTileWidth, kTileHeight};
}

void TableTile::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so it fades the frame, fill and both texts of a tile that
    // cannot be chosen.
    if (!isEnabled())
        painter.setOpacity(0.45);
    const bool free = tableIsFree(row_);
    const QColor tone = QColor::fromRgba(free ? kFree : kTaken);
    // The pen is 2 wide and centred on the outline, so without this inset of 1 half of the frame
    // would be cut off at the tile's edge.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    painter.setPen(QPen(tone, 2));
    painter.setBrush(colors::withAlpha(free ? kFree : kTaken, isDown() ? 0.22 : 0.1));
    painter.drawRoundedRect(box, 14, 14);
    painter.setPen(colors::color(colors::ink));
    painter.setFont(TilloraType::brand(20, {.weight = 700}).font(font()));
    const QRect inner = rect().adjusted(8, 8, -8, -8);
    // On a 132 by 96 tile the inner box is 116 by 80. The name sits at the bottom of the upper
    // half, ending at y 48, and the second text starts at y 52, so the two stay 4 apart.
    painter.drawText(inner.adjusted(0, 0, 0, -inner.height() / 2), Qt::AlignHCenter | Qt::AlignBottom,
                     painter.fontMetrics().elidedText(text(), Qt::ElideRight, inner.width()));
    // The second text is the zone, else the floor; an order with a reference replaces either.
    QString under = placeName(jsonMember(row_, "zone"));
    if (under.isEmpty())
        under = placeName(jsonMember(row_, "floor"));
    if (const Json& order = jsonMember(row_, "order"); order.is_object()) {
        const QString reference = jsonText(jsonMember(order, "reference_no"));
        if (!reference.isEmpty())
            under = reference;
    }
    painter.setPen(colors::color(colors::muted));
    painter.setFont(TilloraType::text({.size = 12, .weight = 600}).font(font()));
    painter.drawText(inner.adjusted(0, inner.height() / 2 + 4, 0, 0), Qt::AlignHCenter | Qt::AlignTop,
                     painter.fontMetrics().elidedText(under, Qt::ElideRight, inner.width()));
}

// ---- TablePlanView ----

TablePlanView::TablePlanView(QWidget* parent)
    : QWidget(parent), views_(new QStackedLayout(this)), grid_(new QWidget), message_(new QLabel)
{
    setObjectName(QStringLiteral("table_plan"));
    auto* loading = new QWidget;
    auto* loadingColumn = new QVBoxLayout(loading);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new ProgressRing(colors::color(colors::primary), 32, 3.0), 0, Qt::AlignHCenter);
    loadingColumn->addStretch(1);
    // The order in which the three views are added matters: showLoading selects index 0 (this one)
    // and showPlan index 1 (the grid).
    views_->addWidget(loading);
    flow_ = new FlowLayout(grid_, 12);
    flow_->setContentsMargins(0, 0, 0, 0);
    views_->addWidget(makeBodyScroll(grid_, QStringLiteral("table_plan_scroll")));
    message_->setObjectName(QStringLiteral("table_plan_message"));
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignCenter);
    TilloraType::text({.color = colors::color(colors::muted), .size = 15}).applyTo(message_);
    views_->addWidget(message_);
}

void TablePlanView::showLoading()
{
    views_->setCurrentIndex(0);
}

void TablePlanView::showFailure(const QString& text)
{
    message_->setText(text);
    views_->setCurrentWidget(message_);
}

void TablePlanView::showPlan(const Json& plan, const std::function<bool(const Json& row)>& choosable)
{
    // All tiles are rebuilt for each plan. deleteLater lets a tile whose click is still being
    // handled finish first, and clearing tiles_ before the empty check leaves no pointers to tiles
    // on their way out.
    for (TableTile* tile : tiles_) {
        flow_->removeWidget(tile);
        tile->deleteLater();
    }
    tiles_.clear();
    const std::vector<Json> rows = tablePlanRows(plan);
    if (rows.empty()) {
        showFailure(l10nOf(this).t(QStringLiteral("No tables configured for this branch")));
        return;
    }
    for (const Json& row : rows) {
        auto* tile = new TableTile(row, grid_);
        // Without a choosable function every tile is on. A disabled tile sends no click, so it
        // never reaches tapped.
        tile->setEnabled(!choosable || choosable(row));
        connect(tile, &QAbstractButton::clicked, this, [this, tile] { emit tapped(tile->row()); });
        flow_->addWidget(tile);
        tiles_.push_back(tile);
    }
    views_->setCurrentIndex(1);
}

// ---- TablePickerDialog ----

TablePickerDialog::TablePickerDialog(state::Container& container, QWidget* parent)
    : Overlay<Json>(parent), container_(container), plan_(new TablePlanView), refresh_(barIconButton(QStringLiteral("table_picker_refresh"), glyphs::refresh)),
      error_(new QLabel)
{
    setObjectName(QStringLiteral("table_picker"));
    const AppLocalizations l10n = l10nOf(parent);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 16, 20);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->addWidget(glyphLabel(glyphs::tableRestaurant, 24, colors::color(colors::primary)));
    auto* title = new QLabel(l10n.t(QStringLiteral("Select a table")));
    title->setObjectName(QStringLiteral("table_picker_title"));
    TilloraType::brand(20, {.color = colors::color(colors::ink), .weight = 700}).applyTo(title);
    header->addWidget(title, 1);
    refresh_->setToolTip(l10n.t(QStringLiteral("Refresh")));
    // Only marks the tables as out of date; the new plan arrives through the listener below.
    connect(refresh_, &QToolButton::clicked, this, [this] { container_.invalidate(posTablesProvider); });
    header->addWidget(refresh_);
    header->addWidget(makeDialogCloseButton(*this, QStringLiteral("table_picker_close")));
    column->addLayout(header);
    // Kept apart from the plan's own message, so a failed order load is told above the tiles while
    // they stay in view for another try.
    error_->setObjectName(QStringLiteral("table_picker_error"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    error_->hide();
    TilloraType::text({.color = colors::color(colors::error), .size = 14}).applyTo(error_);
    column->addWidget(error_);
    column->addWidget(plan_, 1);
    connect(plan_, &TablePlanView::tapped, this, &TablePickerDialog::choose);

    tables_ = container_.listen(
        posTablesProvider,
        [self = QPointer<TablePickerDialog>(this)](const state::AsyncValue<Json>*, const state::AsyncValue<Json>& next) {
            if (self)
                self->showValue(next);
        },
        true);
}

QSize TablePickerDialog::sizeHint() const
{
    return {640, 520};
}

void TablePickerDialog::showValue(const state::AsyncValue<Json>& value)
{
    if (value.isError()) {
        plan_->showFailure(registerErrorText(value.error(), QStringLiteral("table picker")));
        return;
    }
    const Json* plan = value.dataOrNull();
    if (!plan) {
        plan_->showLoading();
        return;
    }
    // The same two tests as in choose; keep them in step, or an enabled tile would do nothing when
    // tapped.
    plan_->showPlan(*plan, [](const Json& row) { return tableIsFree(row) || editableTableOrder(row) != nullptr; });
}

void TablePickerDialog::choose(const Json& row)
{
    // Ignores taps while an order is loading or after the dialog has its result, so two orders are
    // not loaded at once.
    if (loading_ || isFinished())
        return;
    if (tableIsFree(row)) {
        accept(pickedTable(row));
        return;
    }
    // For {"status": "occupied", "order": {"id": 5, "allow_edit": true}} this loads order 5. The
    // row is passed as a copy because the tile that owns it may be replaced during the load.
    if (editableTableOrder(row))
        runDetached(loadOrder(QPointer<TablePickerDialog>(this), container_.weak(), row), QStringLiteral("table picker"));
}

// Static and given its own values because the dialog and the container may both be gone when the
// load ends; each has to be checked again after the co_await.
QCoro::Task<> TablePickerDialog::loadOrder(QPointer<TablePickerDialog> self, state::WeakContainer container, Json row)
{
    state::Container* live = container.get();
    if (!live || !self)
        co_return;
    self->loading_ = true;
    self->error_->hide();
    // Dereferenced without a check: choose has already made sure that this row has an editable
    // order.
    const Json orderId = jsonMember(*editableTableOrder(row), "id");
    try {
        QCoro::Task<Json> loading = live->notifier(posControllerProvider)->beginEdit(orderId);
        co_await std::move(loading);
    } catch (const std::exception&) {
        if (self) {
            // Lets the user tap again after a failure; order type and selected table have not been
            // touched by then.
            self->loading_ = false;
            self->error_->setText(registerErrorText(std::current_exception(), QStringLiteral("table picker")));
            self->error_->show();
        }
        co_return;
    }
    live = container.get();
    if (!live)
        co_return;
    // Done even if the dialog was closed during the load: the order is already being edited, and
    // the register's type and table have to go with it. Only the result below needs the dialog.
    live->notifier(posOrderTypeProvider)->set(QStringLiteral("dine_in"));
    live->notifier(posSelectedTableProvider)->select(pickedTable(row));
    if (self)
        self->accept(Json{{"__loaded__", true}});
}

QCoro::Task<std::optional<Json>> showTablePicker(state::Container& container, QWidget* context)
{
    OverlayHost* host = context ? overlayHostFor(context) : nullptr;
    // With no widget or no host there is nowhere to show the dialog, so the caller gets a finished
    // task without a value, the same type as a real one.
    if (!host)
        return []() -> QCoro::Task<std::optional<Json>> { co_return std::nullopt; }();
    // The host is the parent during construction because the constructor looks up its translations
    // through it; the dialog is detached again before showDialog.
    auto* dialog = new TablePickerDialog(container, host);
    dialog->setParent(nullptr);
    return host->showDialog(dialog);
}

}  // namespace tillora
