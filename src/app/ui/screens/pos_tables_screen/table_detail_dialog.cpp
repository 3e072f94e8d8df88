/*
 * Shows one table in a dialog and runs what staff do to it. The dialog listens to the table's
 * detail provider; showValue turns each state into a loading, failure or detail body, and setBody
 * swaps it in and drops the pointers into the former one. Buttons start detached coroutines, some
 * of which first ask through a sheet or dialog and then, apart from merging, hand the call to act.
 * act holds the busy state, invalidates the providers after a success and reports the outcome. The
 * coroutines hold the dialog in a QPointer, since it can be gone after a wait.
 */
#include "ui/screens/pos_tables_screen/table_detail_dialog.h"

#include <algorithm>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/l10n/app_localizations.h"
#include "data/pos/pos_api.h"
#include "data/pos/pos_controller.h"
#include "data/pos/pos_tables.h"
#include "data/remote/api_exception.h"
#include "data/remote/failure_text.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/screens/pos_orders_screen/order_payment.h"
#include "ui/screens/pos_tables_screen/merge_table_dialog.h"
#include "ui/screens/pos_tables_screen/picker_sheet.h"
#include "ui/screens/pos_tables_screen/table_order_block.h"
#include "ui/screens/pos_tables_screen/table_status.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/body_scroll.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/dialog_close_button.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/styled_label.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/tilo_dot.h"

namespace tillora {

namespace {

using tables::TableAction;

constexpr QRgb kDarkInk = 0xFF0E1030;
constexpr QRgb kBlue = 0xFF3D4EF5;
// Least width between the body's side paddings at which info pairs and buttons go two to a row;
// with 20 on each side the dialog must be at least 420 wide.
constexpr int kWideBody = 380;
constexpr int kBodyPadding = 20;

QLabel* sectionTitle(const QString& text, const QString& name)
{
    return makeStyledLabel(text, TilloraType::brand(15, {.color = colors::color(colors::ink), .weight = 700}), name);
}

char16_t actionGlyph(TableAction action)
{
    switch (action) {
    case TableAction::markClean:
        return glyphs::cleaningServices;
    case TableAction::waiter:
        return glyphs::roomService;
    case TableAction::moveOrder:
        return glyphs::swapHoriz;
    case TableAction::reserve:
        return glyphs::eventAvailable;
    case TableAction::cancelReservation:
        return glyphs::eventBusy;
    case TableAction::merge:
        return glyphs::callMerge;
    case TableAction::split:
        return glyphs::callSplit;
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers that check
    // enum switches can warn about a new action without a case here.
    return glyphs::tableRestaurant;
}

// These become the buttons' object names. They are identifiers, not shown text, so they are not
// translated.
const char* actionName(TableAction action)
{
    switch (action) {
    case TableAction::markClean:
        return "table_action_mark_clean";
    case TableAction::waiter:
        return "table_action_waiter";
    case TableAction::moveOrder:
        return "table_action_move";
    case TableAction::reserve:
        return "table_action_reserve";
    case TableAction::cancelReservation:
        return "table_action_cancel_reservation";
    case TableAction::merge:
        return "table_action_merge";
    case TableAction::split:
        return "table_action_split";
    }
    return "table_action";
}

// A member of the merge: the main table in blue with a check mark.
QPushButton* memberChip(const QString& name, bool main)
{
    auto* chip = new QPushButton(name);
    chip->setObjectName(QStringLiteral("table_merge_member"));
    chip->setCursor(Qt::PointingHandCursor);
    chip->setProperty("main", main);
    if (main)
        chip->setIcon(glyphIcon(glyphs::check, QColor::fromRgba(kBlue)));
    chip->setIconSize(QSize(16, 16));
    chip->setStyleSheet(main ? QStringLiteral("QPushButton { background: #EEF0FF; color: #2E3BD1; border: 1px solid #3D4EF5;"
                                              " border-radius: 16px; min-height: 32px; max-height: 32px; padding: 0 14px;"
                                              " min-width: 0px; font-size: 13px; font-weight: 600; }")
                             : QStringLiteral("QPushButton { background: #FFFFFF; color: #0E1030; border: 1px solid #D0CCC8;"
                                              " border-radius: 16px; min-height: 32px; max-height: 32px; padding: 0 14px;"
                                              " min-width: 0px; font-size: 13px; }"
                                              "QPushButton:hover { background: #F3F0EA; }"));
    return chip;
}

// Rethrows the stored exception to learn its type: an ApiException supplies its own message, other
// standard exceptions give the general text. The pointer must hold an exception, as rethrowing a
// null one is undefined.
QString loadFailureText(const std::exception_ptr& error, const AppLocalizations& l10n)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& failure) {
        return failure.message();
    } catch (const std::exception&) {
    }
    return l10n.t(QStringLiteral("Could not load the table"));
}

// After an action: the plan and the table as the cloud has them now.
void reloadTable(state::Container& container, qint64 tableId)
{
    // Both are invalidated because the plan and the detail hold the same table separately; with
    // just one, the other would keep the old state.
    container.invalidate(posTablesProvider);
    container.invalidate(tableDetailProvider(tableId));
}

void snack(OverlayHost* host, const QString& text, NoticeTone tone)
{
    // Without a host there is nowhere to show the notice, so it is dropped.
    if (host)
        host->notices()->showNotice({text, tone});
}

}  // namespace

// Builds only the parts that last through every state: header, busy bar and scroll area. Title and
// status start out empty and the body is a bare widget until showValue brings the first state.
TableDetailDialog::TableDetailDialog(state::Container& container, qint64 tableId, QString name, QWidget* parent)
    : Overlay<bool>(parent), container_(container), tableId_(tableId), name_(std::move(name)), header_(new QWidget),
      headerTile_(new QFrame), headerIcon_(new QLabel), title_(nullptr), statusLine_(new QWidget),
      statusName_(nullptr), busyBar_(new QProgressBar), scroll_(makeBodyScroll(new QWidget, QStringLiteral("table_detail_body")))
{
    setObjectName(QStringLiteral("table_detail_dialog"));
    const AppLocalizations l10n = l10nOf(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    header_->setObjectName(QStringLiteral("table_detail_header"));
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(16, 16, 16, 14);
    row->setSpacing(12);
    headerTile_->setObjectName(QStringLiteral("table_detail_tile"));
    headerTile_->setFixedSize(44, 44);
    auto* tileLayout = new QVBoxLayout(headerTile_);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(headerIcon_, 0, Qt::AlignCenter);
    row->addWidget(headerTile_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    title_ = makeStyledLabel(QString(), TilloraType::brand(18, {.color = colors::color(colors::ink), .weight = 700}), QStringLiteral("table_detail_title"));
    texts->addWidget(title_, 0, Qt::AlignLeading);
    auto* statusRow = new QHBoxLayout(statusLine_);
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(6);
    statusName_ = makeStyledLabel(QString(), TilloraType::text({.size = 13, .weight = 600}), QStringLiteral("table_detail_status"));
    statusRow->addWidget(statusName_);
    statusRow->addStretch(1);
    texts->addWidget(statusLine_);
    row->addLayout(texts, 1);
    QToolButton* close = makeDialogCloseButton(*this, QStringLiteral("table_detail_close"));
    close->setToolTip(l10n.t(QStringLiteral("Close")));
    row->addWidget(close, 0, Qt::AlignTop);
    layout->addWidget(header_);

    busyBar_->setObjectName(QStringLiteral("table_detail_busy"));
    // With minimum and maximum both 0, Qt shows a moving busy indicator instead of a percentage.
    busyBar_->setRange(0, 0);
    busyBar_->setTextVisible(false);
    busyBar_->setFixedHeight(3);
    busyBar_->hide();
    layout->addWidget(busyBar_);
    // The scroll area alone has a stretch factor, so it takes the height that header and busy bar
    // leave over.
    layout->addWidget(scroll_, 1);

    // Comes last because showValue writes to the title, status and body widgets, which must exist
    // by the time a state arrives.
    watch();
}

QString TableDetailDialog::titleText() const
{
    return title_->text();
}

QString TableDetailDialog::statusText() const
{
    // isHidden tells whether setHeader hid the line itself. Unlike isVisible, it does not depend
    // on the dialog being on screen.
    return statusLine_->isHidden() ? QString() : statusName_->text();
}

QStringList TableDetailDialog::infoTexts() const
{
    return infoTexts_;
}

// Null for an action the table does not offer now, and for every action while loading or failure
// is shown, as setBody empties the map.
QPushButton* TableDetailDialog::actionButton(TableAction action) const
{
    const auto found = actions_.find(action);
    return found == actions_.end() ? nullptr : found->second;
}

QStringList TableDetailDialog::actionTexts() const
{
    QStringList texts;
    // Walks the same list that showDetail made the buttons from, so the texts come in display
    // order.
    for (const TableAction action : tables::tableActionsFor(table())) {
        if (QPushButton* button = actionButton(action))
            texts << button->text();
    }
    return texts;
}

int TableDetailDialog::windowWidth() const
{
    return window() ? window()->width() : 1024;
}

// Asks for as much height as the content needs, up to a limit taken from the window, beyond which
// the body scrolls. A window of 1000 by 800 gives a width of 600 and a limit of 720, since 736 is
// clamped.
QSize TableDetailDialog::sizeHint() const
{
    const QWidget* top = window();
    const int windowW = top ? top->width() : 1024;
    const int windowH = top ? top->height() : 768;
    // 600 at most on a wide window, 90 % of a middling one, all of a narrow one.
    const int widest = windowW >= 900 ? 600 : (windowW >= 600 ? int(windowW * 0.9) : windowW);
    const int margin = windowW < 600 ? 10 : 24;
    // The margins count on both sides: a window 500 wide gives 480, one 800 wide gives 720,
    // because 90 % is less than the 752 between the margins.
    const int width = std::max(0, std::min(widest, windowW - 2 * margin));
    const int tallest = std::clamp(int(windowH * 0.92), 280, 720);
    const int body = scroll_->widget() ? scroll_->widget()->sizeHint().height() : 0;
    // The busy bar adds its 3 only while it is shown.
    const int content = header_->sizeHint().height() + (busyBar_->isHidden() ? 0 : 3) + body;
    return {width, std::min(tallest, content)};
}

// Judged by the width the dialog asks for, not the one it has, so it also works before the first
// layout. A window 520 wide gives a dialog of 500 and a body of 460, which is wide; one 430 wide
// gives 410 and 370, which is not.
bool TableDetailDialog::wideBody() const
{
    return sizeHint().width() - 2 * kBodyPadding >= kWideBody;
}

// Gives an empty object when the reply has no table, so callers can read members without a check.
// Otherwise the reference points into reply_ and must not be kept across a new reply.
const Json& TableDetailDialog::table() const
{
    static const Json empty = Json::object();
    const Json& table = jsonMember(reply_, "table");
    return table.is_object() ? table : empty;
}

// Follows whatever tableId_ holds at the time of the call, so a change of table needs another
// call. The callback holds a QPointer because a state can arrive after the dialog is gone.
void TableDetailDialog::watch()
{
    detailWatch_ = container_.listen(
        tableDetailProvider(tableId_),
        [self = QPointer<TableDetailDialog>(this)](const state::AsyncValue<Json>*, const state::AsyncValue<Json>& next) {
            if (self)
                self->showValue(next);
        },
        true);
}

// Switches the open dialog to another table, as the merge chips do, instead of opening a second
// one. The given name serves as the title until the reply brings its own.
void TableDetailDialog::showTable(qint64 tableId, const QString& name)
{
    if (tableId == tableId_)
        return;
    tableId_ = tableId;
    name_ = name;
    // Emptied so that table() cannot hand the former table's order or merge to an action on the
    // new one.
    reply_ = Json::object();
    watch();
}

void TableDetailDialog::showValue(const state::AsyncValue<Json>& value)
{
    // The error is tested first, so a failed reload replaces the table shown even if the state
    // still carries a value.
    if (value.isError()) {
        showFailure(value.error());
    } else if (const Json* reply = value.valueOrNull()) {
        // A reload keeps the table shown until its answer.
        if (value.isData() || view_ != View::detail)
            showDetail(*reply);
    } else {
        showLoading();
    }
}

// With known false, as while loading or after a failure, the header uses the dark ink, the glyph
// for a null shape and no status line. Otherwise the status sets the colour of the tints, the
// icon, the dot and the status name.
void TableDetailDialog::setHeader(const QString& name, const Json& status, const Json& shape, bool known)
{
    const QColor color = known ? tables::statusColor(status) : QColor::fromRgba(kDarkInk);
    QColor tint = color;
    tint.setAlphaF(0.08f);
    // The name must be in the HexArgb form, as the plain form drops the alpha: the dark ink at
    // 0.08 becomes #140e1030.
    header_->setStyleSheet(QStringLiteral("QWidget#table_detail_header { background: %1; }").arg(tint.name(QColor::HexArgb)));
    header_->setAttribute(Qt::WA_StyledBackground, true);
    QColor tileTint = color;
    tileTint.setAlphaF(0.16f);
    headerTile_->setStyleSheet(QStringLiteral("QFrame#table_detail_tile { background: %1; border-radius: 12px; }")
                                   .arg(tileTint.name(QColor::HexArgb)));
    const QColor fg = tables::statusFg(color);
    headerIcon_->setPixmap(glyphIcon(tables::shapeIcon(known ? shape : Json()), fg).pixmap(24, 24));
    title_->setText(name);
    const QString statusName = known ? jsonText(jsonMember(status, "name")) : QString();
    // The dot takes its colour when it is made, so each call replaces it. The pointer is cleared
    // at once because a header without a status makes no new one.
    delete statusDot_;
    statusDot_ = nullptr;
    statusName_->setText(statusName);
    if (!statusName.isEmpty()) {
        statusDot_ = new TiloDot(color, 8);
        static_cast<QHBoxLayout*>(statusLine_->layout())->insertWidget(0, statusDot_, 0, Qt::AlignVCenter);
        // The label's text style was made without a colour, so the palette carries the one that
        // goes with this status.
        QPalette palette = statusName_->palette();
        palette.setColor(QPalette::WindowText, color);
        statusName_->setPalette(palette);
    }
    statusLine_->setVisible(!statusName.isEmpty());
}

// The single place where the body changes. The pointers into the old body are cleared before it
// goes, so callers must set their own pointers after this call and not before it.
void TableDetailDialog::setBody(QWidget* body)
{
    actions_.clear();
    mergeChips_.clear();
    infoTexts_.clear();
    order_ = nullptr;
    failure_ = nullptr;
    // Taken out first because setWidget would delete the old body on the spot. The click that led
    // here can come from a button inside that body, so it is deleted later, once the event is
    // done.
    QWidget* old = scroll_->takeWidget();
    body->setAutoFillBackground(false);
    scroll_->setWidget(body);
    if (old)
        old->deleteLater();
    // sizeHint includes the height of the body, so the surrounding layout has to ask for it again.
    updateGeometry();
}

void TableDetailDialog::showLoading()
{
    view_ = View::loading;
    setHeader(name_, Json(), Json(), false);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("table_detail_loading"));
    body->setMinimumHeight(180);
    auto* column = new QVBoxLayout(body);
    column->addWidget(new ProgressRing(colors::color(colors::primary), 28, 3.0), 0, Qt::AlignCenter);
    setBody(body);
}

void TableDetailDialog::showFailure(std::exception_ptr error)
{
    view_ = View::failed;
    const AppLocalizations l10n = l10nOf(this);
    setHeader(name_, Json(), Json(), false);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("table_detail_error"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kBodyPadding, 24, kBodyPadding, 20);
    column->setSpacing(16);
    QLabel* text = makeStyledLabel(loadFailureText(error, l10n), TilloraType::text({.color = colors::color(colors::error), .size = 14}),
                              QStringLiteral("table_detail_failure"));
    text->setWordWrap(true);
    column->addWidget(text);
    auto* close = new QPushButton(l10n.t(QStringLiteral("Close")));
    close->setObjectName(QStringLiteral("table_detail_close_button"));
    close->setProperty("variant", QStringLiteral("outlined"));
    connect(close, &QPushButton::clicked, this, [this] { dismiss(); });
    column->addWidget(close);
    setBody(body);
    // Set after setBody, which has just cleared it.
    failure_ = text;
}

// Rebuilds the whole body from the reply. Sections without data are left out, and the new buttons,
// chips and order block stay in local variables until setBody has cleared the members.
void TableDetailDialog::showDetail(const Json& reply)
{
    view_ = View::detail;
    // resizeEvent passes reply_ itself as the argument; the conditional makes a separate value
    // first, so assigning it to reply_ is sound.
    reply_ = reply.is_object() ? reply : Json::object();
    const AppLocalizations l10n = l10nOf(this);
    const Json& table = this->table();
    QString name = jsonText(jsonMember(table, "name"));
    // A reply without a name keeps the one the dialog was opened with or switched to.
    if (name.isEmpty())
        name = name_;
    const Json& status = jsonMember(table, "status");
    // known is true even without a usable status; the empty object then gives an empty status
    // name, which hides the status line.
    setHeader(name, status.is_object() ? status : Json::object(), jsonMember(table, "shape"), true);

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("table_detail_content"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kBodyPadding, 16, kBodyPadding, 18);
    column->setSpacing(12);
    const bool wide = wideBody();
    // Remembered so that resizeEvent rebuilds only when the answer changes.
    builtWide_ = wide;
    const int columns = wide ? 2 : 1;

    // Where it stands, how many it seats, who serves it.
    std::vector<std::pair<QString, QString>> pairs;
    // Takes the label as its English key and translates it. An empty value adds nothing, so the
    // grid closes up without gaps.
    const auto addPair = [&](const char* label, const QString& value) {
        if (!value.isEmpty())
            pairs.emplace_back(l10n.t(QString::fromLatin1(label)), value);
    };
    addPair("Floor", tables::placeName(jsonMember(table, "floor")));
    addPair("Zone", tables::placeName(jsonMember(table, "zone")));
    const Json& capacity = jsonMember(table, "capacity");
    if (capacity.is_number() && capacity.get<double>() > 0)
        addPair("Capacity", jsonText(capacity));
    addPair("Waiter", tables::waiterName(table));
    if (!pairs.empty()) {
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(12);
        grid->setVerticalSpacing(10);
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            auto* cell = new QFrame;
            cell->setObjectName(QStringLiteral("table_detail_info"));
            cell->setStyleSheet(QStringLiteral("QFrame#table_detail_info { background: #FAF8F4; border: 1px solid #E6E2DB;"
                                               " border-radius: 12px; }"));
            auto* texts = new QVBoxLayout(cell);
            texts->setContentsMargins(12, 8, 12, 8);
            texts->setSpacing(2);
            texts->addWidget(makeStyledLabel(pairs[i].first, TilloraType::text({.color = colors::color(colors::muted), .size = 12}),
                                        QStringLiteral("table_detail_info_label")),
                             0, Qt::AlignLeading);
            texts->addWidget(makeStyledLabel(pairs[i].second,
                                        TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 600}),
                                        QStringLiteral("table_detail_info_value")),
                             0, Qt::AlignLeading);
            // Fills row by row: with two columns the fourth pair, i = 3, lands in row 1, column 1;
            // with one column it lands in row 3.
            grid->addWidget(cell, int(i) / columns, int(i) % columns);
        }
        // Equal stretch keeps the columns equally wide whatever their texts.
        for (int c = 0; c < columns; ++c)
            grid->setColumnStretch(c, 1);
        column->addLayout(grid);
    }

    // The merge it belongs to.
    const Json& merge = jsonMember(table, "current_merge");
    std::vector<QAbstractButton*> chips;
    if (!merge.is_null()) {
        column->addWidget(sectionTitle(l10n.t(QStringLiteral("Merge Details")), QStringLiteral("table_detail_merge_title")));
        auto* area = new QWidget;
        auto* flow = new FlowLayout(area, 8);
        flow->setContentsMargins(0, 0, 0, 0);
        const Json& members = jsonMember(merge, "members");
        for (const Json& member : members.is_array() ? members : Json::array()) {
            const Json& memberTable = jsonMember(member, "table");
            const QString memberName = jsonText(jsonMember(memberTable, "name"));
            QPushButton* chip = memberChip(memberName, jsonMember(member, "is_main") == Json(true));
            const std::optional<qint64> id = tables::idOf(jsonMember(memberTable, "id"));
            // id and name are captured by value because the loop runs over a temporary array that
            // is gone by the time of a click. A chip without an id, or the one for the table
            // already shown, does nothing.
            connect(chip, &QPushButton::clicked, this, [this, id, memberName] {
                if (id && *id != tableId_)
                    showTable(*id, memberName);
            });
            flow->addWidget(chip);
            chips.push_back(chip);
        }
        column->addWidget(area);
    }

    // The open order.
    TableOrderBlock* orderBlock = nullptr;
    const Json& order = jsonMember(table, "order");
    if (order.is_object()) {
        column->addWidget(sectionTitle(l10n.t(QStringLiteral("Order Details")), QStringLiteral("table_detail_order_title")));
        orderBlock = new TableOrderBlock(order, this);
        // The coroutine gets a QPointer and not this, since the dialog can close while the payment
        // is being asked for.
        connect(orderBlock, &TableOrderBlock::payRequested, this,
                [this] { start(pay(QPointer<TableDetailDialog>(this)), "table pay"); });
        connect(orderBlock, &TableOrderBlock::serveRequested, this, &TableDetailDialog::serve);
        column->addWidget(orderBlock);
    }

    // What may be done to the table.
    std::map<TableAction, QPushButton*> buttons;
    const std::vector<TableAction> actions = tables::tableActionsFor(table);
    if (!actions.empty()) {
        column->addWidget(sectionTitle(l10n.t(QStringLiteral("Table actions")), QStringLiteral("table_detail_actions_title")));
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(8);
        grid->setVerticalSpacing(8);
        int outlined = 0;
        for (const TableAction action : actions) {
            // The label is chosen from the table as well as the action, then used as the
            // translation key, so both waiter texts need their own translation.
            auto* button = new QPushButton(l10n.t(tables::tableActionLabel(action, table)));
            button->setObjectName(QString::fromLatin1(actionName(action)));
            button->setCursor(Qt::PointingHandCursor);
            const bool filled = action == TableAction::markClean;
            button->setIcon(glyphIcon(actionGlyph(action), filled ? QColor(Qt::white) : colors::color(colors::ink)));
            connect(button, &QPushButton::clicked, this, [this, action] { trigger(action); });
            // The filled button takes the full width above the grid and is not counted in
            // outlined, so the first outlined button still starts at row 0, column 0.
            if (filled) {
                column->addWidget(button);
            } else {
                button->setProperty("variant", QStringLiteral("outlined"));
                grid->addWidget(button, outlined / columns, outlined % columns);
                ++outlined;
            }
            buttons[action] = button;
        }
        for (int c = 0; c < columns; ++c)
            grid->setColumnStretch(c, 1);
        if (outlined > 0)
            column->addLayout(grid);
    }

    auto* close = new QPushButton(l10n.t(QStringLiteral("Close")));
    close->setObjectName(QStringLiteral("table_detail_close_button"));
    close->setProperty("variant", QStringLiteral("text"));
    connect(close, &QPushButton::clicked, this, [this] { dismiss(); });
    column->addWidget(close, 0, Qt::AlignTrailing);
    column->addStretch(1);

    setBody(body);
    // setBody emptied these members a moment ago; filling them any earlier would lose the new
    // widgets.
    actions_ = std::move(buttons);
    mergeChips_ = std::move(chips);
    order_ = orderBlock;
    infoTexts_.clear();
    for (const auto& [label, value] : pairs)
        infoTexts_ << label << value;
    // A reload can rebuild the body while an action is running; the new buttons start out enabled
    // and must take over the busy state.
    setBusy(busy_);
}

// Rebuilds from the stored reply, without a new request, when the width crosses the two-column
// limit. showDetail updates builtWide_, so the resize that may follow does not rebuild again.
void TableDetailDialog::resizeEvent(QResizeEvent* event)
{
    Overlay<bool>::resizeEvent(event);
    // Two pairs and two buttons a row only while the body is wide enough.
    if (view_ == View::detail && wideBody() != builtWide_)
        showDetail(reply_);
}

// The one switch for the bar, the action buttons and the order block. It works in any view, as the
// map is empty and order_ null when no detail is shown. The flag itself guards trigger, serve and
// the coroutines.
void TableDetailDialog::setBusy(bool busy)
{
    busy_ = busy;
    busyBar_->setVisible(busy);
    for (const auto& [action, button] : actions_)
        button->setEnabled(!busy);
    if (order_)
        order_->setBusy(busy);
}

// Nobody awaits the task, so it runs on by itself and has to deal with a dialog that has gone;
// what is the name it runs under.
void TableDetailDialog::start(QCoro::Task<> task, const char* what)
{
    runDetached(std::move(task), QString::fromLatin1(what));
}

// Marking clean, reserving and cancelling go straight to act; the other actions need an answer
// from the user first. The controller and the id are copied into the operations, which therefore
// do not depend on the dialog.
void TableDetailDialog::trigger(TableAction action)
{
    if (busy_)
        return;
    auto controller = container_.notifier(posControllerProvider);
    const qint64 id = tableId_;
    const QPointer<TableDetailDialog> self(this);
    switch (action) {
    case TableAction::markClean:
        start(act(self, [controller, id] { return controller->makeTableAvailable(id); }, QStringLiteral("Table is now available"), true),
              "table clean");
        break;
    case TableAction::waiter:
        start(chooseWaiter(self), "table waiter");
        break;
    case TableAction::moveOrder:
        start(chooseMoveTarget(self), "table move");
        break;
    case TableAction::reserve:
        start(act(self, [controller, id] { return controller->reserveTable(id); }, QStringLiteral("Table reserved"), true),
              "table reserve");
        break;
    case TableAction::cancelReservation:
        // The same call as for marking clean: both set the table available, and only the notice
        // differs.
        start(act(self, [controller, id] { return controller->makeTableAvailable(id); }, QStringLiteral("Reservation cancelled"), true),
              "table reservation");
        break;
    case TableAction::merge:
        start(openMerge(self), "table merge");
        break;
    case TableAction::split:
        start(confirmSplit(self), "table split");
        break;
    }
}

// The order's reference is read now and captured by value, so a reload during the call cannot
// change which order is marked.
void TableDetailDialog::serve()
{
    if (busy_)
        return;
    auto controller = container_.notifier(posControllerProvider);
    const QString reference = jsonText(jsonMember(jsonMember(table(), "order"), "reference_no"));
    start(run(QPointer<TableDetailDialog>(this), [controller, reference] { return controller->markServed(ApiId(reference)); },
              QStringLiteral("Order marked served")),
          "table serve");
}

// Runs one operation from busy state to notice. After a success both providers are invalidated
// and, with close set, the dialog ends; after a failure it stays open for another try. success is
// an English key, translated only when it is shown.
QCoro::Task<> TableDetailDialog::act(QPointer<TableDetailDialog> self, Operation operation, QString success, bool close)
{
    // Checked again although the callers did so, because another action can have started while a
    // sheet or dialog was open.
    if (!self || self->busy_)
        co_return;
    // Set before the first wait, so a second click finds the dialog busy.
    self->setBusy(true);
    // Copied because a merge chip can switch tableId_ during the wait, while the reload must be
    // for the table that was changed.
    const qint64 tableId = self->tableId_;
    // Held weakly so that the wait does not rely on the container still being there.
    state::WeakContainer container = self->container_.weak();
    std::exception_ptr failure;
    try {
        QCoro::Task<> running = operation();
        co_await std::move(running);
    } catch (const std::exception&) {
        // Stored instead of handled here, so that success and failure share the checks on the
        // dialog below.
        failure = std::current_exception();
    }
    // Comes before the check on the dialog: the change has been made, so the plan must reload even
    // if the dialog was closed meanwhile.
    if (!failure && container)
        reloadTable(*container, tableId);
    // A dialog that has ended but is not yet deleted counts as gone too; no notice is shown then.
    if (!self || self->isFinished())
        co_return;
    const AppLocalizations l10n = l10nOf(self);
    // Looked up while the dialog is still open, because the notice is shown after dismiss.
    OverlayHost* host = overlayHostFor(self);
    self->setBusy(false);
    if (failure) {
        snack(host, failureText(failure, l10n.t(QStringLiteral("Failed"))), NoticeTone::error);
        co_return;
    }
    if (close)
        self->dismiss();
    snack(host, l10n.t(success), NoticeTone::success);
}

// act with closing built in: the dialog ends after a success.
QCoro::Task<> TableDetailDialog::run(QPointer<TableDetailDialog> self, Operation operation, QString success)
{
    QCoro::Task<> acting = act(std::move(self), std::move(operation), std::move(success), true);
    co_await std::move(acting);
}

// Shows the items in a sheet and waits for a choice. No host, a sheet closed without a choice, and
// a dialog that ended meanwhile all give nullopt, so callers have one case for not going on.
QCoro::Task<std::optional<Json>> TableDetailDialog::pick(QPointer<TableDetailDialog> self, QString title,
                                                          std::vector<Json> items)
{
    OverlayHost* host = overlayHostFor(self);
    if (!host)
        co_return std::nullopt;
    auto* sheet = new PickerSheet(title, std::move(items), self);
    QCoro::Task<std::optional<Json>> asking = host->showSheet(sheet);
    std::optional<Json> chosen = co_await std::move(asking);
    if (!self || self->isFinished())
        co_return std::nullopt;
    co_return chosen;
}

// Offers the waiters that came with the table's reply, so nothing is loaded for the sheet.
QCoro::Task<> TableDetailDialog::chooseWaiter(QPointer<TableDetailDialog> self)
{
    if (!self || self->busy_)
        co_return;
    const AppLocalizations l10n = l10nOf(self);
    // The first entry stands for no waiter and is there even when the reply lists none.
    std::vector<Json> items{Json{{"id", nullptr}, {"name", toUtf8(l10n.t(QStringLiteral("Unassigned")))}}};
    const Json& waiters = jsonMember(jsonMember(self->reply_, "meta"), "waiters");
    for (const Json& waiter : waiters.is_array() ? waiters : Json::array()) {
        // Entries that are not objects are passed over, as they could give neither a name nor an
        // id.
        if (waiter.is_object())
            items.push_back(waiter);
    }
    QCoro::Task<std::optional<Json>> picking = pick(self, l10n.t(QStringLiteral("Assign waiter")), std::move(items));
    const std::optional<Json> chosen = co_await std::move(picking);
    if (!self || !chosen)
        co_return;
    // "Unassigned" has no id: no waiter.
    const std::optional<qint64> waiter = tables::idOf(jsonMember(*chosen, "id"));
    // A null is passed on for no waiter, so picking "Unassigned" clears the one set before.
    const Json waiterId = waiter ? Json(*waiter) : Json();
    auto controller = self->container_.notifier(posControllerProvider);
    const qint64 id = self->tableId_;
    Operation assign = [controller, id, waiterId] { return controller->assignTableWaiter(id, waiterId); };
    // The dialog stays open; the reload in act brings the new waiter into the body.
    QCoro::Task<> acting = act(self, std::move(assign), QStringLiteral("Waiter updated"), false);
    co_await std::move(acting);
}

QCoro::Task<> TableDetailDialog::chooseMoveTarget(QPointer<TableDetailDialog> self)
{
    if (!self || self->busy_)
        co_return;
    const AppLocalizations l10n = l10nOf(self);
    // The plan as it stands: nothing is loaded for this.
    Json plan = Json::object();
    if (self->container_.exists(posTablesProvider)) {
        if (const Json* shown = self->container_.read(posTablesProvider).valueOrNull())
            plan = *shown;
    }
    std::vector<Json> targets = tables::moveTargets(plan, self->tableId_);
    // An empty sheet would offer nothing to tap, so a plain notice takes its place. A plan that is
    // not loaded ends here as well, since it has no rows.
    if (targets.empty()) {
        snack(overlayHostFor(self), l10n.t(QStringLiteral("No available table to move to")), NoticeTone::plain);
        co_return;
    }
    QCoro::Task<std::optional<Json>> picking = pick(self, l10n.t(QStringLiteral("Move order to…")), std::move(targets));
    const std::optional<Json> chosen = co_await std::move(picking);
    // A sheet closed without a choice and a row without a usable id both end up as no target.
    const std::optional<qint64> target = chosen ? tables::idOf(jsonMember(*chosen, "id")) : std::nullopt;
    if (!self || !target)
        co_return;
    auto controller = self->container_.notifier(posControllerProvider);
    const qint64 id = self->tableId_;
    const qint64 to = *target;
    Operation transfer = [controller, id, to] { return controller->transferTable(id, to); };
    // Closes on success, because the order is no longer at the table this dialog shows.
    QCoro::Task<> acting = act(self, std::move(transfer), QStringLiteral("Order moved"), true);
    co_await std::move(acting);
}

// Asks first, then splits by the id of the merge, not of the table. The id is read before the
// question, so the answer applies to the merge that was on screen when it was asked.
QCoro::Task<> TableDetailDialog::confirmSplit(QPointer<TableDetailDialog> self)
{
    if (!self || self->busy_)
        co_return;
    const std::optional<qint64> mergeId = tables::idOf(jsonMember(jsonMember(self->table(), "current_merge"), "id"));
    OverlayHost* host = overlayHostFor(self);
    if (!mergeId || !host)
        co_return;
    const AppLocalizations l10n = l10nOf(self);
    ConfirmTexts texts{.title = l10n.t(QStringLiteral("Split table")),
                       .message = l10n.t(QStringLiteral("This will separate the merged tables and keep each order on its own table.")),
                       .cancel = l10n.t(QStringLiteral("Cancel")),
                       .confirm = l10n.t(QStringLiteral("Split table")),
                       .objectName = QStringLiteral("table_split_confirm")};
    QCoro::Task<bool> asking = confirm(*host, std::move(texts));
    const bool yes = co_await std::move(asking);
    // The dialog can end while the question is open, so a yes counts only if it is still there.
    if (!self || self->isFinished() || !yes)
        co_return;
    auto controller = self->container_.notifier(posControllerProvider);
    const qint64 merge = *mergeId;
    Operation split = [controller, merge] { return controller->splitTable(merge); };
    QCoro::Task<> running = run(self, std::move(split), QStringLiteral("Tables split"));
    co_await std::move(running);
}

// The merge dialog makes the change itself, so act is not used here and this dialog does not turn
// busy; what remains is to reload after a merge.
QCoro::Task<> TableDetailDialog::openMerge(QPointer<TableDetailDialog> self)
{
    if (!self || self->busy_)
        co_return;
    OverlayHost* host = overlayHostFor(self);
    if (!host)
        co_return;
    // Id and container are taken before the wait, so the reload after it does not touch the dialog
    // and works even if that has gone.
    const qint64 tableId = self->tableId_;
    state::WeakContainer container = self->container_.weak();
    auto* dialog = new MergeTableDialog(self->container_, tableId, self);
    QCoro::Task<std::optional<bool>> merging = host->showDialog(dialog);
    const std::optional<bool> merged = co_await std::move(merging);
    // Closing the merge dialog without a result and a result of false both mean there is nothing
    // to reload.
    if (!merged || !*merged || !container)
        co_return;
    // The detail stays open and shows the merge once it reloads.
    container->invalidate(tableDetailProvider(tableId));
    container->invalidate(posTablesProvider);
}

// askOrderPayment collects the payment and gives back the operation that records it, or nothing
// when there is none to record. Recording is left to run, so busy state, reload and notice work as
// for the other actions.
QCoro::Task<> TableDetailDialog::pay(QPointer<TableDetailDialog> self)
{
    if (!self || self->busy_)
        co_return;
    const QString reference = jsonText(jsonMember(jsonMember(self->table(), "order"), "reference_no"));
    QCoro::Task<std::optional<RecordPayment>> asking = askOrderPayment(self->container_, self, reference);
    std::optional<RecordPayment> record = co_await std::move(asking);
    if (!self || self->isFinished() || !record)
        co_return;
    QCoro::Task<> running = run(self, std::move(*record), QStringLiteral("Payment recorded"));
    co_await std::move(running);
}

// Opens the dialog over the host found from context and returns at once. Without a host nothing is
// created, and the dialog's bool result is not used.
void showTableDetail(state::Container& container, QWidget* context, qint64 tableId, const QString& name)
{
    OverlayHost* host = overlayHostFor(context);
    if (!host)
        return;
    auto* dialog = new TableDetailDialog(container, tableId, name, context);
    runDetached(host->showDialog(dialog), QStringLiteral("table detail"));
}

}  // namespace tillora
