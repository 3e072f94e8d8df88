/*
 * Shows the session sheet and, inside it, the details of an open session. SessionSheet picks its
 * body by the session status: a note, a note with the open-session form, or an OpenSessionDetail.
 * The detail has its own watches and rebuilds itself, so the sheet replaces its body only when the
 * status or the right to open changes, or when the language does. Both classes empty their layout
 * and reset their widget pointers before they build again. showPosSessionSheet() is the way in;
 * opening a session from the form accepts the sheet, and closing one is handed to a separate flow
 * in the window.
 */
#include "ui/screens/pos_session_sheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/pos/pos_api.h"
#include "data/pos/pos_closing_preview.h"
#include "data/pos/pos_controller.h"
#include "data/pos/pos_session_detail.h"
#include "data/repositories/cloud_values.h"
#include "data/user_permissions.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/screens/pos_session_blocks.h"
#include "ui/screens/pos_session_close_dialog.h"
#include "ui/screens/pos_session_open_form.h"
#include "ui/screens/pos_session_texts.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

namespace {

constexpr QRgb kOpenGreen = 0xFF178252;
constexpr QRgb kClosedRed = 0xFFD03B3B;

bool mayDo(state::Container& container, const char* action)
{
    return allowed(currentPermissions(container.read(userPermissionsProvider)), QStringLiteral("pos_sessions"),
                   QLatin1String(action));
}

// Taking an item out of a layout does not delete its widget, so that is done here. The deletion is
// deferred because a rebuild may start while one of these widgets is still handling an event, and
// hiding it first keeps old and new content from showing together until then.
void clear(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item->layout();
        delete item;
    }
}

// A missing value stays "no value" instead of becoming empty text, so the row receives that
// difference.
std::optional<QString> textAt(const Json& object, const char* key)
{
    const Json* value = presentValue(object, key);
    return value ? std::optional<QString>(plainText(*value)) : std::nullopt;
}

// Reads the name inside a nested object: {"pos_register": {"name": "Till 1"}} gives "Till 1". A
// bare id in that place gives no value.
std::optional<QString> nameAt(const Json& object, const char* key)
{
    const Json* inner = presentValue(object, key);
    return inner && inner->is_object() ? textAt(*inner, "name") : std::nullopt;
}

// Accepts the status both as plain text and as an object with an id, so "closed" and {"id":
// "closed"} count alike. A missing status counts as not closed.
bool isClosed(const Json& detail)
{
    const Json* status = presentValue(detail, "status");
    if (status && status->is_object())
        status = presentValue(*status, "id");
    return status && plainText(*status) == QLatin1String("closed");
}

}  // namespace

// The three watches set here last as long as the widget. The one on the closing preview depends on
// the session, so rebuild() manages it.
OpenSessionDetail::OpenSessionDetail(state::Container& container, QWidget* parent)
    : QWidget(parent), container_(container), column_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("open_session_detail"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    const QPointer<OpenSessionDetail> self(this);
    const auto again = [self](const auto*, const auto&) {
        if (self)
            self->rebuild();
    };
    registerWatch_ = container_.listen(posControllerProvider, again, false);
    permissionsWatch_ = container_.listen(userPermissionsProvider, again, false);
    detailWatch_ = container_.listen(posSessionDetailProvider, again, false);
    rebuild();
}

// Makes all the content anew on each change. The pointers are reset right after clearing, since
// the old widgets are only waiting for deletion and must not be reached through them. Optional
// parts that are not made again, such as the note or the close button, then stay null.
void OpenSessionDetail::rebuild()
{
    clear(column_);
    heading_ = nullptr;
    rows_ = nullptr;
    note_ = nullptr;
    ring_ = nullptr;
    close_ = nullptr;
    const AppLocalizations l10n = l10nOf(this);
    const PosState* state = container_.read(posControllerProvider).valueOrNull();
    const state::AsyncValue<std::optional<Json>>& detailValue = container_.read(posSessionDetailProvider);
    const std::optional<Json>* loaded = detailValue.valueOrNull();
    // There are two ways to have no detail: the provider holds no value, or its value is an empty
    // optional. Both become an empty `detail` here; only the loading check further down tells
    // waiting apart from having nothing.
    const std::optional<Json> detail = loaded ? *loaded : std::nullopt;
    const bool closed = detail && isClosed(*detail);
    // Closing needs the right to close and a known state that is not offline. A missing state
    // therefore means no close button and no preview.
    const bool mayClose = mayDo(container_, "close") && state && !state->offline;

    // Watching the preview starts the sync of the session's waiting sales
    // and the preview's fetch.
    std::optional<QString> previewOf;
    // The preview is followed only for a session the user could close and whose detail has loaded.
    if (!closed && mayClose && state && !state->sessionId.is_null() && detail)
        previewOf = apiIdOf(state->sessionId).text;
    // The preview's own updates lead back into rebuild(). Comparing ids keeps the running watch in
    // that case, so a new subscription is made only when the session changes or previewing starts.
    if (previewOf != previewSession_) {
        // Stored before listening, so a rebuild that comes in meanwhile finds the same id and does
        // not subscribe again.
        previewSession_ = previewOf;
        // Emptied first, so that no watch on the earlier session remains when there is nothing to
        // preview now.
        previewWatch_ = {};
        if (previewOf) {
            const QPointer<OpenSessionDetail> self(this);
            previewWatch_ = container_.listen(
                posClosingPreviewProvider(*previewOf),
                [self](const auto*, const auto&) {
                    if (self)
                        self->rebuild();
                },
                false);
        }
    }

    auto* header = new QWidget;
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    auto* dot = new QLabel;
    dot->setFixedSize(10, 10);
    // name() turns the colour into the form a style sheet takes, such as "#178252" for the open
    // session. The radius of 5 is half the side, which makes the dot round.
    dot->setStyleSheet(QStringLiteral("background: %1; border-radius: 5px;")
                           .arg(QColor(closed ? kClosedRed : kOpenGreen).name()));
    headerRow->addWidget(dot);
    heading_ = new QLabel(l10n.t(closed ? QStringLiteral("Session closed") : QStringLiteral("Session open")));
    heading_->setObjectName(QStringLiteral("session_detail_heading"));
    TilloraType::brand(16).applyTo(heading_);
    headerRow->addWidget(heading_, 1);
    auto* number = new QLabel(state && !state->sessionId.is_null() ? u'#' + plainText(state->sessionId) : QString());
    number->setObjectName(QStringLiteral("session_detail_number"));
    TilloraType::brand(14, {.color = colors::color(colors::muted), .weight = 700}).applyTo(number);
    headerRow->addWidget(number);
    column_->addWidget(header);

    // The rows wait until loading is over. Otherwise the note that details are not available would
    // flash up before the answer is there.
    if (detailValue.isLoading()) {
        ring_ = new ProgressRing(colors::color(colors::primary), 24, 2.6);
        column_->addWidget(ring_, 0, Qt::AlignHCenter);
    } else {
        std::vector<SessionRow> rows;
        if (detail) {
            const Json& d = *detail;
            const auto money = [&d](const char* key) { return posMoneyText(presentValue(d, key)); };
            rows = {{QStringLiteral("Register"), nameAt(d, "pos_register")},
                    {QStringLiteral("Cashier"), nameAt(d, "opened_by")},
                    {QStringLiteral("Opened at"), textAt(d, "opened_at")}};
            const Json* previous = presentValue(d, "previous_session");
            // The previous session is expected as an object: {"id": 41} shows as "#41", and any
            // other shape leaves the row without a value.
            const Json* previousId = previous && previous->is_object() ? presentValue(*previous, "id") : nullptr;
            rows.push_back({QStringLiteral("From previous session"),
                            previousId ? std::optional<QString>(u'#' + plainText(*previousId)) : std::nullopt});
            for (const auto& [label, key] :
                 {std::pair{"Opening float", "opening_float"}, std::pair{"Cash sales", "system_cash_sales"},
                  std::pair{"Card sales", "system_card_sales"}, std::pair{"Other sales", "system_other_sales"},
                  std::pair{"Total sales", "total_sales"}, std::pair{"Total refunds", "total_refunds"}})
                rows.push_back({QLatin1String(label), money(key)});
            rows.push_back({QStringLiteral("Orders count"), textAt(d, "orders_count")});
            // A closed session has final figures, such as the counted cash and the difference. An
            // open one gets just the expected cash, and that from the preview instead of the
            // detail.
            if (closed) {
                rows.push_back({QStringLiteral("Expected cash"), money("expected_cash")});
                rows.push_back({QStringLiteral("Counted cash"), money("declared_cash")});
                rows.push_back({QStringLiteral("Difference"), posWordedDifference(l10n, presentValue(d, "cash_over_short"))});
                rows.push_back({QStringLiteral("Carried forward to next session"), money("carry_forward_amount")});
                rows.push_back({QStringLiteral("Cash removed from register"), money("cash_removed")});
                rows.push_back({QStringLiteral("Reason for difference"), textAt(d, "discrepancy_reason")});
                rows.push_back({QStringLiteral("Closed by"), nameAt(d, "closed_by")});
                rows.push_back({QStringLiteral("Closed at"), textAt(d, "closed_at")});
            } else if (previewSession_) {
                // Null until the preview has arrived, so the row has no value at first. The
                // preview watch then causes the rebuild that fills it in.
                const Json* preview = container_.read(posClosingPreviewProvider(*previewSession_)).valueOrNull();
                rows.push_back({QStringLiteral("Expected cash right now"),
                                preview ? posMoneyText(presentValue(*preview, "expected_cash")) : std::nullopt});
            }
            rows.push_back({QStringLiteral("Notes"), textAt(d, "notes")});
        }
        // Made even when there is no detail and the list is empty, so its isEmpty() decides
        // whether the note is needed.
        rows_ = new SessionSectionRows(l10n, std::nullopt, rows);
        column_->addWidget(rows_);
        if (rows_->isEmpty()) {
            note_ = new SessionNote(l10n.t(QStringLiteral("Session details are not available for your account")));
            column_->addWidget(note_);
        }
    }

    // Does not depend on the detail: a user who may close the session gets the button while the
    // detail loads, and also when it is not available to the account.
    if (mayClose && !closed) {
        close_ = new QPushButton(l10n.t(QStringLiteral("Close session")));
        close_->setObjectName(QStringLiteral("session_close_button"));
        close_->setProperty("variant", QStringLiteral("danger"));
        close_->setMinimumHeight(56);
        close_->setIcon(glyphIcon(glyphs::lock, Qt::white));
        column_->addWidget(close_);
        connect(close_, &QPushButton::clicked, this, [this] {
            // The close replaces this detail in the sheet: the summary
            // follows in the window, not in the detail.
            runDetached(showCloseSessionFlow(container_.weak(), QPointer<QWidget>(overlayHostFor(this))),
                        QStringLiteral("pos-session-close"));
        });
    }
}

void OpenSessionDetail::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        rebuild();
    QWidget::changeEvent(event);
}

SessionSheet::SessionSheet(state::Container& container, QWidget* parent)
    : Overlay<bool>(parent), container_(container), lock_(new QLabel), title_(new QLabel)
{
    setObjectName(QStringLiteral("session_sheet"));
    // Shown as the cloud has it now; a cart with lines keeps its register as it is.
    if (const PosState* state = container_.read(posControllerProvider).valueOrNull();
        state && !state->offline && state->items().empty()) {
        // The refresh runs detached, so the sheet is built at once from what is known. A changed
        // status then reaches it through the watches set below.
        const std::shared_ptr<PosController> controller = container_.notifier(posControllerProvider);
        runDetached(controller->refreshSession(), QStringLiteral("pos-session-refresh"));
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 10, 20, 16);
    column->setSpacing(14);
    auto* handle = new QLabel;
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #D0CCC8; border-radius: 2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto* header = new QHBoxLayout;
    header->setSpacing(10);
    header->addWidget(lock_);
    title_->setObjectName(QStringLiteral("session_sheet_title"));
    title_->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    header->addWidget(title_, 1);
    column->addLayout(header);
    body_ = new QVBoxLayout;
    body_->setSpacing(12);
    column->addLayout(body_);
    column->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(scroll);
    setMinimumHeight(360);

    const QPointer<SessionSheet> self(this);
    const auto again = [self](const auto*, const auto&) {
        if (self)
            self->rebuild();
    };
    // The body follows the derived status and not the controller itself, so the sheet has no watch
    // on each change to the cart.
    statusWatch_ = container_.listen(posSessionStatusProvider, again, false);
    permissionsWatch_ = container_.listen(userPermissionsProvider, again, false);
    // Forced, so the first body is built whatever shown_ holds at the start.
    rebuild(true);
}

QString SessionSheet::noteText() const
{
    // note_ is null when the body is the session detail. The cast passes null through, and the
    // text is then empty.
    auto* note = qobject_cast<SessionNote*>(note_);
    return note ? note->text() : QString();
}

// The lock and the title are updated on every call, but the body only when the status or the right
// to open differs from what is shown. Replacing it each time would throw away a half-filled form,
// for instance when a permission changes that has nothing to do with opening. `force` skips the
// comparison for cases where the texts must be made anew.
void SessionSheet::rebuild(bool force)
{
    const AppLocalizations l10n = l10nOf(this);
    const PosState* state = container_.read(posControllerProvider).valueOrNull();
    const bool hasSession = state && !state->sessionId.is_null();
    lock_->setPixmap(glyphIcon(hasSession ? glyphs::lockOpen : glyphs::lock,
                               QColor(hasSession ? kOpenGreen : kClosedRed))
                         .pixmap(26, 26));
    title_->setText(l10n.t(QStringLiteral("Session information")));
    const PosSessionStatus status = container_.read(posSessionStatusProvider);
    const bool mayOpen = mayDo(container_, "open");
    const std::pair shown{status, mayOpen};
    if (!force && shown_ == shown)
        return;
    // Recorded before the switch because several of its cases return early.
    shown_ = shown;
    clear(body_);
    note_ = nullptr;
    detail_ = nullptr;
    form_ = nullptr;
    switch (status) {
    case PosSessionStatus::offline:
        note_ = new SessionNote(l10n.t(QStringLiteral("Session status unavailable offline")));
        body_->addWidget(note_);
        return;
    case PosSessionStatus::unanswered:
        note_ = new SessionNote(l10n.t(QStringLiteral("Could not reach the server — session status unknown")));
        body_->addWidget(note_);
        return;
    case PosSessionStatus::open:
        // Keeps itself up to date from here on, so changes in the figures need no rebuild of the
        // sheet.
        detail_ = new OpenSessionDetail(container_);
        body_->addWidget(detail_);
        return;
    // A session not loaded is treated like a closed one: both get the note and, with the right to
    // open, the form.
    case PosSessionStatus::closed:
    case PosSessionStatus::notLoaded:
        break;
    }
    note_ = new SessionNote(l10n.t(QStringLiteral("No open session — you cannot sell until a session is opened")));
    body_->addWidget(note_);
    if (mayOpen) {
        const QPointer<SessionSheet> self(this);
        // Runs when the request has finished, which may be after the sheet has gone, so the sheet
        // is held by a QPointer.
        form_ = new OpenSessionForm(container_, [self] {
            if (self)
                self->accept(true);
        });
        body_->addWidget(form_);
    }
}

void SessionSheet::changeEvent(QEvent* event)
{
    // Status and rights are the same after a change of language, so without the force the body
    // would keep its old texts.
    if (event->type() == QEvent::LocaleChange)
        rebuild(true);
    Overlay<bool>::changeEvent(event);
}

// Both parameters can expire before the coroutine runs, so they are checked first, and nothing is
// shown if either the container or the window's host is missing. The task lasts as long as the
// host's own task for the sheet, and the sheet's result is not passed on.
QCoro::Task<> showPosSessionSheet(state::WeakContainer container, QPointer<QWidget> context)
{
    OverlayHost* host = context ? overlayHostFor(context) : nullptr;
    if (!host || !container)
        co_return;
    auto* sheet = new SessionSheet(*container);
    auto showing = host->showSheet(sheet);
    co_await std::move(showing);
}

}  // namespace tillora
