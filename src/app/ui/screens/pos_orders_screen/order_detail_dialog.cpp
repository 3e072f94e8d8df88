/*
 * Shows one order in a modal card: the header and action buttons come from the list's copy of the
 * order and stay as built, while the scrolling body between them is filled by an asynchronous
 * load. The constructor builds the frame and then calls retry, which numbers the attempt and
 * starts load; its result goes to showLoaded or showFailure, and both put their pane in place
 * through setBody. A footer button only hands its action to accept, so nothing is printed, paid or
 * cancelled here. The free helpers above the class turn JSON values into labels, tiles and rows.
 */
#include "ui/screens/pos_orders_screen/order_detail_dialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/l10n/app_localizations.h"
#include "data/pos/pos_api.h"
#include "data/pos/pos_controller.h"
#include "data/remote/api_exception.h"
#include "data/remote/failure_text.h"
#include "ui/localization.h"
#include "ui/screens/pos_orders_screen/order_badge.h"
#include "ui/screens/pos_orders_screen/order_card_rules.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/body_scroll.h"
#include "ui/widgets/dialog_close_button.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/tilo_dot.h"

namespace tillora {

namespace {

// The width is both the cap set in the constructor and the width sizeHint asks for, so changing it
// moves both.
constexpr int kMaxWidth = 520;
constexpr int kMaxHeight = 720;
// QRgb values are written alpha first, so the leading FF makes the colour opaque. This one stands
// in for a status that has no usable colour of its own.
constexpr QRgb kStatusFallback = 0xFF3E4766;
constexpr QRgb kPaidGreen = 0xFF178252;
// The red footer buttons spell the same colour out in their style sheet, so a change here has to
// be repeated there.
constexpr QRgb kRed = 0xFFB42A2A;
// Besides the banner of a partly paid order, this also colours the icon of the notes strip.
constexpr QRgb kAmberText = 0xFF8A5300;
constexpr QRgb kAmberFill = 0xFFFFF3D6;
constexpr QRgb kRedFill = 0xFFFDE8E8;
const QString kDot = QStringLiteral(" \u2022 ");

// The plain text format matters because a QLabel otherwise guesses the format, and an order note
// or product name containing markup would be rendered instead of shown as typed. The label has no
// parent yet; the layout it is added to gives it one.
QLabel* plainLabel(const QString& text, const TextStyle& style)
{
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    style.applyTo(label);
    return label;
}

// A text that is written left to right even inside an Arabic layout.
QLabel* leftToRight(QLabel* label)
{
    label->setLayoutDirection(Qt::LeftToRight);
    return label;
}

// The loaded order's value of `key`, else the list's.
const Json& either(const Json& loaded, const Json& list, const char* key)
{
    const Json& own = jsonMember(loaded, key);
    // Presence of the key decides, not its value: a loaded table of null wins over a list table
    // named "T4", and no table is shown. The result is a reference into one of the two arguments,
    // so both must outlive its use.
    return loaded.is_object() && loaded.contains(key) ? own : jsonMember(list, key);
}

// Capitals are used only in left-to-right languages; a right-to-left text is returned unchanged.
QString caption(const QString& text, const AppLocalizations& l10n)
{
    return l10n.isRtl() ? text : text.toUpper();
}

QLabel* captionLabel(const QString& text, const AppLocalizations& l10n)
{
    QLabel* label = plainLabel(caption(text, l10n),
                               TilloraType::text({.color = colors::color(colors::muted), .size = 11, .weight = 600}));
    // Extra spacing would pull apart the joined letters of Arabic, so a right-to-left caption
    // keeps its normal spacing.
    if (!l10n.isRtl()) {
        QFont font = label->font();
        font.setLetterSpacing(QFont::AbsoluteSpacing, 0.8);
        label->setFont(font);
    }
    return label;
}

// The style sheet selects the frame by its object name. A QLabel is a QFrame too, so a rule on
// QFrame alone would also give every label inside a background and border. Renaming the frame
// later would make it lose its look. Without a border argument the rule says "none".
QFrame* tinted(const QString& name, const QString& background, const QString& border = QString())
{
    auto* frame = new QFrame;
    frame->setObjectName(name);
    frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: %3; border-radius: 12px; }")
                             .arg(name, background, border.isEmpty() ? QStringLiteral("none") : border));
    return frame;
}

// An info tile: its icon, its caption and its value.
QWidget* infoTile(const QString& name, char16_t glyph, const QColor& iconColor, const QString& title, QWidget* value,
                  const AppLocalizations& l10n)
{
    QFrame* tile = tinted(name, QStringLiteral("#FAF8F4"), QStringLiteral("1px solid #E6E2DB"));
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(glyphLabel(glyph, 20, iconColor), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(captionLabel(title, l10n));
    // The leading alignment keeps a badge at its own width instead of stretching it across the
    // tile, and it follows the layout to the right side in Arabic. The layout takes over the value
    // widget, so the caller must not delete it.
    texts->addWidget(value, 0, Qt::AlignLeading);
    row->addLayout(texts, 1);
    return tile;
}

// An empty text becomes a dash, so a tile never stands there with a caption and nothing below it.
// Long names wrap rather than widen the tile.
QLabel* valueLabel(const QString& text, const QColor& color, const QString& name)
{
    QLabel* label = plainLabel(text.isEmpty() ? QStringLiteral("\u2014") : text,
                               TilloraType::text({.color = color, .size = 14, .weight = 600}));
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

// The name also forms the names of the two labels: "order_detail_total" gives
// "order_detail_total_label" and "order_detail_total_amount". An empty amount shows a dash, so the
// row stays visible when the value is missing. The large form is meant for the closing total: size
// 18 instead of 14, with heavier weights.
QWidget* moneyRow(const QString& name, const QString& label, const QString& amount, bool large = false,
                  QRgb tone = colors::ink)
{
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const double size = large ? 18 : 14;
    const int weight = large ? 700 : 500;
    QLabel* left = plainLabel(label, TilloraType::text({.color = colors::color(tone), .size = size, .weight = weight}));
    left->setObjectName(name + QStringLiteral("_label"));
    QLabel* right = plainLabel(amount.isEmpty() ? QStringLiteral("\u2014") : amount,
                               TilloraType::text({.color = colors::color(tone), .size = size, .weight = large ? 800 : 600}));
    right->setObjectName(name + QStringLiteral("_amount"));
    layout->addWidget(left, 1);
    layout->addWidget(right);
    return row;
}

// Falls back to "qty" only when "quantity" is null; a quantity of 0 is not null and is therefore
// kept.
QString quantityText(const Json& line)
{
    const Json& quantity = jsonMember(line, "quantity");
    const Json& value = quantity.is_null() ? jsonMember(line, "qty") : quantity;
    return jsonText(value);
}

// The line's own name comes first and the name of its nested product second. Only null leads to
// the product; an empty name on the line is taken as it is. Either one then passes through
// l10n.name.
QString lineName(const Json& line, const AppLocalizations& l10n)
{
    const Json& own = jsonMember(line, "name");
    const Json& name = own.is_null() ? jsonMember(jsonMember(line, "product"), "name") : own;
    return l10n.name(jsonText(name));
}

// Keeps a button at least as wide as its label and icon: the style sheet
// sets a smaller minimum each time it polishes the button, which would let a
// row of shares cut the label.
class KeepsLabelWidth : public QObject {
public:
    using QObject::QObject;

protected:
    // Measures the button again at each event after which its style or font may have changed. The
    // cast holds because buildFooter installs the filter on widgets only. The event is passed on,
    // so the button still handles it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::Polish || type == QEvent::StyleChange || type == QEvent::FontChange
            || type == QEvent::Show) {
            auto* button = static_cast<QWidget*>(watched);
            // The minimum is written only when it differs, so repeated events with an unchanged
            // label do not disturb the row's layout.
            if (const int width = button->sizeHint().width(); button->minimumWidth() != width)
                button->setMinimumWidth(width);
        }
        return QObject::eventFilter(watched, event);
    }
};

// Makes the button without parent or action; buildFooter connects it and places it in a layout. An
// empty style leaves the application's own button style in force.
QPushButton* footerButton(const QString& name, const QString& text, const QString& style)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    if (!style.isEmpty())
        button->setStyleSheet(style);
    return button;
}

}  // namespace

namespace order_detail {

// An amount arrives either as an object with a ready "formatted" text or as a plain value. An
// object whose formatted text is "12.50" gives "12.50", and so does the plain text "12.50". No
// rounding or currency is added here. Callers treat an empty result as no amount: moneyRow shows a
// dash, while a line total or amount due is left out.
QString money(const Json& value)
{
    if (value.is_object())
        return jsonText(jsonMember(value, "formatted"));
    return jsonText(value);
}

// Joins an option's name with its chosen labels: name "Size" with labels "Large" and "Hot" gives
// "Size: Large, Hot". When one side is empty the other stands alone without a colon, and when both
// are empty the result is empty, which detailPane uses to skip the option.
QString optionLine(const Json& option, const AppLocalizations& l10n)
{
    QStringList labels;
    // Values that are not an array count as none. The conditional yields a temporary of its own,
    // which the range loop keeps alive until its end.
    for (const Json& value : jsonMember(option, "values").is_array() ? jsonMember(option, "values") : Json::array()) {
        if (const QString label = l10n.name(jsonText(jsonMember(value, "label"))); !label.isEmpty())
            labels << label;
    }
    QString values = labels.join(QStringLiteral(", "));
    // The single "value" is read only when no label was found, so an option carrying both never
    // shows its choice twice.
    if (values.isEmpty())
        values = jsonText(jsonMember(option, "value"));
    const QString name = l10n.name(jsonText(jsonMember(option, "name")));
    if (name.isEmpty())
        return values;
    return values.isEmpty() ? name : name + QStringLiteral(": ") + values;
}

}  // namespace order_detail

// The dialog keeps its own id and list order, because load, the header, the footer and detailPane
// read them after the caller's arguments may be gone. Both must be in place before the header and
// footer are built from them.
OrderDetailDialog::OrderDetailDialog(state::Container& container, Json orderId, Json listOrder, QWidget* parent)
    : Overlay<OrderDetailAction>(parent), container_(container), orderId_(std::move(orderId)),
      listOrder_(std::move(listOrder)), scroll_(nullptr)
{
    setObjectName(QStringLiteral("order_detail_dialog"));
    setMaximumSize(kMaxWidth, kMaxHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = buildHeader();
    layout->addWidget(header_);
    layout->addWidget(makeDivider());
    // The empty widget only gives the scroll area something to hold until setBody puts in the
    // first real pane.
    scroll_ = makeBodyScroll(new QWidget, QStringLiteral("order_detail_body"));
    layout->addWidget(scroll_, 1);
    layout->addWidget(makeDivider());
    footer_ = buildFooter();
    layout->addWidget(footer_);
    // This has to come last: retry can call setBody, which swaps the widget inside scroll_.
    retry();
}

// The null tests allow a layout to ask for the size before all three parts have been built.
QSize OrderDetailDialog::sizeHint() const
{
    // As tall as the header, the body's whole content and the footer (520 at least), up to the cap.
    const int header = header_ ? header_->sizeHint().height() : 0;
    const int footer = footer_ ? footer_->sizeHint().height() : 0;
    const int body = scroll_ && scroll_->widget() ? scroll_->widget()->sizeHint().height() : 0;
    // The 2 allows for the two dividers. With a header of 70 and a footer of 124, a body of 220
    // adds up to 416 and is raised to 520, a body of 400 gives 596, and a body of 900 is capped at
    // 720 and scrolls.
    return {kMaxWidth, std::min(kMaxHeight, std::max(header + body + footer + 2, 520))};
}

// The widget changes with each setBody and the former one is deleted soon after, so the pointer
// should be fetched again rather than kept.
QWidget* OrderDetailDialog::bodyWidget() const
{
    return scroll_->widget();
}

// Null means the footer does not offer the action for this order. The footer owns the buttons, and
// the map only points to them.
QPushButton* OrderDetailDialog::actionButton(OrderDetailAction action) const
{
    const auto found = actions_.find(action);
    return found == actions_.end() ? nullptr : found->second;
}

// Reads the list's order alone, so the header is complete while the body still loads. It is not
// rebuilt afterwards, so a status that differs in the loaded order appears only in the body's
// badge.
QWidget* OrderDetailDialog::buildHeader()
{
    const AppLocalizations l10n = l10nOf(parentWidget());
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("order_detail_header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(20, 16, 12, 14);
    row->setSpacing(12);
    const QString typeId = order_card::typeId(listOrder_);
    const QColor typeColor = order_card::typeColor(listOrder_);
    QColor tint = typeColor;
    tint.setAlphaF(0.12f);
    auto* tile = new QFrame;
    tile->setObjectName(QStringLiteral("order_detail_type_tile"));
    tile->setFixedSize(40, 40);
    // The ARGB form is needed because the default colour name leaves out the alpha, which would
    // turn the light tint into the full type colour and hide the glyph drawn in that same colour.
    tile->setStyleSheet(QStringLiteral("QFrame#order_detail_type_tile { background: %1; border-radius: 12px; }")
                            .arg(tint.name(QColor::HexArgb)));
    auto* tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(glyphLabel(order_card::typeGlyph(typeId), 22, typeColor), 0, Qt::AlignCenter);
    row->addWidget(tile);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    // Reference "A-7" with number 12 reads "A-7 #12". Without a reference the translated word
    // "Order" takes its place, as in "Order #12", and without a number nothing is appended.
    QString reference = jsonText(jsonMember(listOrder_, "reference_no"));
    if (reference.isEmpty())
        reference = l10n.t(QStringLiteral("Order"));
    if (const QString number = order_card::numberText(listOrder_); !number.isEmpty())
        reference += u' ' + number;
    QLabel* title = leftToRight(plainLabel(reference, TilloraType::brand(18, {.color = colors::color(colors::ink), .weight = 700})));
    title->setObjectName(QStringLiteral("order_detail_title"));
    texts->addWidget(title, 0, Qt::AlignLeading);
    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    const Json& status = jsonMember(listOrder_, "status");
    const QColor statusColor = order_card::colorOf(jsonMember(status, "color"), kStatusFallback);
    line->addWidget(new TiloDot(statusColor, 7), 0, Qt::AlignVCenter);
    QLabel* statusName = plainLabel(jsonText(jsonMember(status, "name")),
                                    TilloraType::text({.color = statusColor, .size = 13, .weight = 600}));
    statusName->setObjectName(QStringLiteral("order_detail_status"));
    line->addWidget(statusName);
    // Collects whichever of date and time is present, so the dot appears only between two texts.
    // With neither, the label is left out altogether.
    QStringList when;
    for (const char* key : {"date", "time"}) {
        if (const QString text = jsonText(jsonMember(listOrder_, key)); !text.isEmpty())
            when << text;
    }
    if (!when.isEmpty()) {
        QLabel* whenLabel = leftToRight(plainLabel(when.join(kDot), TilloraType::text({.color = colors::color(colors::muted), .size = 13})));
        whenLabel->setObjectName(QStringLiteral("order_detail_when"));
        line->addSpacing(6);
        line->addWidget(whenLabel);
    }
    line->addStretch(1);
    texts->addLayout(line);
    row->addLayout(texts, 1);
    QToolButton* close = makeDialogCloseButton(*this, QStringLiteral("order_detail_close"));
    close->setToolTip(l10n.t(QStringLiteral("Close")));
    row->addWidget(close, 0, Qt::AlignTop);
    return header;
}

// The buttons are chosen once, from the flags of the list's order. They are usable while the body
// is still loading or has failed, and loading the detail does not change them.
QWidget* OrderDetailDialog::buildFooter()
{
    const AppLocalizations l10n = l10nOf(parentWidget());
    const OrderControls controls = order_card::controlsFor(listOrder_, l10n);
    auto* footer = new QWidget;
    footer->setObjectName(QStringLiteral("order_detail_footer"));
    auto* column = new QVBoxLayout(footer);
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(10);

    const QString outlined = QStringLiteral("QPushButton { min-height: 44px; padding: 0 16px; }");
    const QString red = QStringLiteral("QPushButton { min-height: 44px; padding: 0 16px; color: #B42A2A; border-color: #B42A2A; }");
    auto* first = new QWidget;
    auto* flow = new FlowLayout(first, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // Registers the button for actionButton and connects its click. The action is captured by
    // value because the click comes long after this method has returned; only the dialog itself is
    // captured by pointer, and it is also the connection's receiver.
    const auto add = [&](OrderDetailAction action, QPushButton* button) {
        actions_[action] = button;
        connect(button, &QPushButton::clicked, this, [this, action] { accept(action); });
        return button;
    };
    const auto outlinedButton = [&](OrderDetailAction action, const char* name, const QString& text, const QString& style) {
        QPushButton* button = add(action, footerButton(QString::fromLatin1(name), text, style));
        button->setProperty("variant", QStringLiteral("outlined"));
        flow->addWidget(button);
    };
    // Print depends on no flag, so the first row is never empty. It flows onto further lines when
    // the buttons do not fit side by side.
    outlinedButton(OrderDetailAction::print, "order_detail_print", l10n.t(QStringLiteral("Print")), outlined);
    if (controls.edit)
        outlinedButton(OrderDetailAction::edit, "order_detail_edit", l10n.t(QStringLiteral("Edit")), outlined);
    if (controls.cancel)
        outlinedButton(OrderDetailAction::cancel, "order_detail_cancel", l10n.t(QStringLiteral("Cancel")), red);
    if (controls.refund)
        outlinedButton(OrderDetailAction::refund, "order_detail_refund", l10n.t(QStringLiteral("Refund")), red);
    column->addWidget(first);

    // Without any of these three the second row is not created, so the column adds no empty gap
    // below the first.
    if (controls.markServed || controls.status || controls.pay) {
        auto* second = new QHBoxLayout;
        second->setSpacing(8);
        // The two places take the normal and the hover colour. The zero minimum width lets the
        // shares below decide the widths, with KeepsLabelWidth setting the lower limit.
        const QString filled = QStringLiteral("QPushButton { background: %1; min-height: 44px; padding: 0 12px; min-width: 0px; }"
                                              "QPushButton:hover { background: %2; }");
        if (controls.markServed)
            second->addWidget(add(OrderDetailAction::markServed,
                                  footerButton(QStringLiteral("order_detail_mark_served"), l10n.t(QStringLiteral("Mark Served")),
                                               filled.arg(QStringLiteral("#0E1030"), QStringLiteral("#2A2C52")))),
                              1);
        if (controls.status) {
            QPushButton* status = add(OrderDetailAction::updateStatus,
                                      footerButton(QStringLiteral("order_detail_status_button"), controls.statusLabel,
                                                   filled.arg(QStringLiteral("#0E1030"), QStringLiteral("#2A2C52"))));
            status->setIcon(glyphIcon(controls.statusGlyph, Qt::white));
            second->addWidget(status, 1);
        }
        // Pay has a share of 2 against 1 for the others. In a footer 520 wide, the margins leave
        // 488 and two gaps of 8 leave 472, so three buttons get 118, 118 and 236 as long as their
        // labels fit.
        if (controls.pay)
            second->addWidget(add(OrderDetailAction::pay,
                                  footerButton(QStringLiteral("order_detail_pay"), l10n.t(QStringLiteral("Pay")),
                                               filled.arg(QStringLiteral("#3D4EF5"), QStringLiteral("#2E3BD1")))),
                              2);
        // The shares hold as far as every label fits: a long one (Arabic)
        // takes its own width, the others share the rest.
        for (int i = 0; i < second->count(); ++i) {
            if (QWidget* button = second->itemAt(i)->widget())
                button->installEventFilter(new KeepsLabelWidth(button));
        }
        column->addLayout(second);
    }
    return footer;
}

// Starts a load, the first one as well as each repeat. Raising attempt_ makes any load still under
// way outdated: when attempt 1 answers after attempt 2 has started, load drops its result.
void OrderDetailDialog::retry()
{
    const std::uint64_t attempt = ++attempt_;
    // After a failure the error pane stays up until the new answer arrives, instead of switching
    // to the loading pane and back. A further press of Retry simply starts a newer attempt.
    if (body_ != Body::failed)
        setBody(Body::loading, nullptr);
    // Nothing waits for the task, and the dialog may be closed before it ends, so it is given a
    // guarded pointer instead of a plain one.
    runDetached(load(QPointer<OrderDetailDialog>(this), attempt), QStringLiteral("order detail"));
}

// What the request needs from the dialog is read before the co_await. After it the dialog may have
// been deleted, and self is then null and must be tested before any use.
QCoro::Task<> OrderDetailDialog::load(QPointer<OrderDetailDialog> self, std::uint64_t attempt)
{
    auto controller = self->container_.notifier(posControllerProvider);
    Json order;
    std::exception_ptr failure;
    try {
        auto loading = controller->showOrder(apiIdOf(self->orderId_));
        order = co_await std::move(loading);
    } catch (const std::exception&) {
        // The exception is stored rather than shown here, so that success and failure both pass
        // the same test for a closed dialog or an outdated attempt.
        failure = std::current_exception();
    }
    // Only the latest load of a dialog still open counts.
    if (!self || self->attempt_ != attempt)
        co_return;
    if (failure)
        self->showFailure(failure);
    else
        self->showLoaded(order);
}

// Swaps the body and records its state. A null content stands for the loading pane, which is built
// here; any other content is a finished pane that the scroll area takes over.
void OrderDetailDialog::setBody(Body body, QWidget* content)
{
    const AppLocalizations l10n = l10nOf(this);
    body_ = body;
    // The Retry button belongs to the pane being replaced, so the pointer is cleared before that
    // pane goes.
    retry_ = nullptr;
    if (!content) {
        content = new QWidget;
        content->setObjectName(QStringLiteral("order_detail_loading"));
        content->setFixedHeight(220);
        auto* column = new QVBoxLayout(content);
        column->addStretch(1);
        column->addWidget(new ProgressRing(colors::color(colors::primary), 28, 3.0), 0, Qt::AlignCenter);
        QLabel* text = plainLabel(l10n.t(QStringLiteral("Loading order details")),
                                  TilloraType::text({.color = colors::color(colors::muted), .size = 14}));
        column->addWidget(text, 0, Qt::AlignCenter);
        column->addStretch(1);
    }
    content->setAutoFillBackground(false);
    // The old widget is taken out first because setWidget would delete it at once. With
    // deleteLater it survives until control is back in the event loop, even if a signal from one
    // of its own buttons led here.
    QWidget* old = scroll_->takeWidget();
    scroll_->setWidget(content);
    if (old)
        old->deleteLater();
    // sizeHint depends on the body's height, so the surrounding layout has to be told to ask for
    // it again.
    updateGeometry();
}

// Builds the error pane with a text made from the stored exception. A second failure replaces the
// pane with a new one, so the text belongs to the latest attempt.
void OrderDetailDialog::showFailure(std::exception_ptr error)
{
    const AppLocalizations l10n = l10nOf(this);
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("order_detail_error"));
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(24, 32, 24, 32);
    column->setSpacing(10);
    column->addWidget(glyphLabel(glyphs::errorOutline, 40, colors::color(colors::error)), 0, Qt::AlignHCenter);
    QLabel* title = plainLabel(l10n.t(QStringLiteral("Could not load the order")),
                               TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 600}));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel* text = plainLabel(failureText(error, l10n.t(QStringLiteral("Order"))),
                              TilloraType::text({.color = colors::color(colors::muted), .size = 13}));
    text->setObjectName(QStringLiteral("order_detail_error_text"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    auto* retry = new QPushButton(l10n.t(QStringLiteral("Retry")));
    retry->setObjectName(QStringLiteral("order_detail_retry"));
    retry->setProperty("variant", QStringLiteral("outlined"));
    retry->setCursor(Qt::PointingHandCursor);
    connect(retry, &QPushButton::clicked, this, &OrderDetailDialog::retry);
    column->addWidget(retry, 0, Qt::AlignHCenter);
    setBody(Body::failed, pane);
    // Has to follow setBody, which resets retry_ to null.
    retry_ = retry;
}

// A load that succeeds but brings no object, or an empty one, counts as an order not found. That
// pane has no Retry button, unlike the one for a failed load. The order is needed only during this
// call, because the panes hold finished texts and not references to it.
void OrderDetailDialog::showLoaded(const Json& order)
{
    if (!order.is_object() || order.empty()) {
        const AppLocalizations l10n = l10nOf(this);
        auto* pane = new QWidget;
        pane->setObjectName(QStringLiteral("order_detail_not_found"));
        auto* column = new QVBoxLayout(pane);
        column->setContentsMargins(24, 40, 24, 40);
        column->setSpacing(10);
        column->addWidget(glyphLabel(glyphs::receiptLong, 40, colors::color(colors::muted)), 0, Qt::AlignHCenter);
        QLabel* text = plainLabel(l10n.t(QStringLiteral("Order not found")),
                                  TilloraType::text({.color = colors::color(colors::muted), .size = 15}));
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        setBody(Body::notFound, pane);
        return;
    }
    setBody(Body::detail, detailPane(order));
}

// Builds the whole pane from top to bottom: info tiles, lines, money, payment state, payments and
// notes. The loaded order comes first, and type, status, payment status, table and amount due fall
// back to the list's order. Sections without data are left out, except the items and the fixed
// money rows, which show a dash. The returned pane has no parent until setBody places it.
QWidget* OrderDetailDialog::detailPane(const Json& order)
{
    const AppLocalizations l10n = l10nOf(this);
    auto* pane = new QWidget;
    pane->setObjectName(QStringLiteral("order_detail_pane"));
    auto* column = new QVBoxLayout(pane);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    // Who and what.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // The list keeps the customer under a different key, so either cannot be used here. The
    // fallback runs before the translation, so a walk-in name from either source is translated; if
    // both are empty, the tile shows a dash.
    QString customer = jsonText(jsonMember(jsonMember(order, "customer"), "name"));
    if (customer.isEmpty())
        customer = jsonText(jsonMember(listOrder_, "customer_name"));
    customer = order_card::customerText(customer, l10n);
    // The loaded type can differ from the list's, so this tile may show another colour and icon
    // than the header, which was built from the list.
    const Json& type = either(order, listOrder_, "type");
    const QColor typeColor = order_card::colorOf(jsonMember(type, "color"), colors::primary);
    grid->addWidget(infoTile(QStringLiteral("order_detail_customer"), glyphs::person, colors::color(colors::muted),
                             l10n.t(QStringLiteral("Customer")),
                             valueLabel(customer, colors::color(colors::ink), QStringLiteral("order_detail_customer_value")), l10n),
                    0, 0);
    grid->addWidget(infoTile(QStringLiteral("order_detail_type"), order_card::typeGlyph(jsonText(jsonMember(type, "id"))),
                             typeColor, l10n.t(QStringLiteral("Type")),
                             valueLabel(jsonText(jsonMember(type, "name")), typeColor, QStringLiteral("order_detail_type_value")), l10n),
                    0, 1);
    OrderBadge* statusBadge = OrderBadge::of(either(order, listOrder_, "status"));
    statusBadge->setObjectName(QStringLiteral("order_detail_status_badge"));
    grid->addWidget(infoTile(QStringLiteral("order_detail_status_tile"), glyphs::schedule, colors::color(colors::muted),
                             l10n.t(QStringLiteral("Status")), statusBadge, l10n),
                    1, 0);
    // Kept as a reference for the badge here and the banner further down. It points into the
    // loaded order or listOrder_, and both last as long as this call.
    const Json& paymentStatus = either(order, listOrder_, "payment_status");
    OrderBadge* paymentBadge = OrderBadge::of(paymentStatus);
    paymentBadge->setObjectName(QStringLiteral("order_detail_payment_badge"));
    grid->addWidget(infoTile(QStringLiteral("order_detail_payment_tile"), glyphs::payments, colors::color(colors::muted),
                             l10n.t(QStringLiteral("Payment")), paymentBadge, l10n),
                    1, 1);
    if (const QString table = jsonText(jsonMember(either(order, listOrder_, "table"), "name")); !table.isEmpty())
        grid->addWidget(infoTile(QStringLiteral("order_detail_table"), glyphs::tableRestaurant, colors::color(colors::muted),
                                 l10n.t(QStringLiteral("Table")),
                                 valueLabel(table, colors::color(colors::ink), QStringLiteral("order_detail_table_value")), l10n),
                        2, 0);
    // Equal stretch keeps the columns the same width whatever their texts: in a pane 520 wide, the
    // margins leave 488 and the gap of 10 leaves two columns of 239. A table tile sits alone in
    // the third row and does not widen.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);

    // The lines.
    const Json& products = jsonMember(order, "products");
    // Products that are not an array are treated as no lines, so the count reads 0 and the box
    // shows its dash.
    const Json lines = products.is_array() ? products : Json::array();
    auto* itemsHead = new QHBoxLayout;
    itemsHead->setSpacing(8);
    itemsHead->addWidget(captionLabel(l10n.t(QStringLiteral("Items")), l10n));
    // Counts lines and not units: one line of 3 and one line of 1 give 2.
    QLabel* count = plainLabel(QString::number(lines.size()),
                               TilloraType::text({.color = colors::color(colors::primary), .size = 12, .weight = 700}));
    count->setObjectName(QStringLiteral("order_detail_item_count"));
    count->setStyleSheet(QStringLiteral("QLabel { background: #EEF0FF; border-radius: 8px; padding: 1px 8px; }"));
    itemsHead->addWidget(count);
    itemsHead->addStretch(1);
    column->addLayout(itemsHead);
    QFrame* box = tinted(QStringLiteral("order_detail_items"), QStringLiteral("#FFFFFF"), QStringLiteral("1px solid #E6E2DB"));
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(12, 4, 12, 4);
    boxLayout->setSpacing(0);
    if (lines.empty()) {
        QLabel* none = plainLabel(QStringLiteral("\u2014"), TilloraType::text({.color = colors::color(colors::muted), .size = 14}));
        none->setObjectName(QStringLiteral("order_detail_no_items"));
        none->setContentsMargins(0, 10, 0, 10);
        boxLayout->addWidget(none);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Json& line = lines[i];
        // The divider goes before each line but the first, so three lines get two dividers and
        // none touches the box's edge.
        if (i > 0)
            boxLayout->addWidget(makeDivider());
        auto* row = new QWidget;
        // The object names repeat from line to line, so a part of one particular line has to be
        // looked up from its row and not from the pane.
        row->setObjectName(QStringLiteral("order_detail_line"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 10, 0, 10);
        rowLayout->setSpacing(10);
        QLabel* quantity = plainLabel(quantityText(line) + QStringLiteral("\u00D7"),
                                      TilloraType::text({.color = colors::color(colors::primary), .size = 13, .weight = 700}));
        quantity->setObjectName(QStringLiteral("order_detail_line_qty"));
        quantity->setStyleSheet(QStringLiteral("QLabel { background: #EEF0FF; border-radius: 8px; padding: 2px 8px; }"));
        rowLayout->addWidget(quantity, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(3);
        QLabel* name = plainLabel(lineName(line, l10n), TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 600}));
        name->setObjectName(QStringLiteral("order_detail_line_name"));
        name->setWordWrap(true);
        texts->addWidget(name);
        // Each option becomes one text and empty ones are dropped, so the result reads like "Size:
        // Large · Milk: Oat" without stray separators. With no text left, no label is added.
        QStringList optionLines;
        const Json& options = jsonMember(line, "options");
        for (const Json& option : options.is_array() ? options : Json::array()) {
            if (const QString text = order_detail::optionLine(option, l10n); !text.isEmpty())
                optionLines << text;
        }
        if (!optionLines.isEmpty()) {
            QLabel* shown = plainLabel(optionLines.join(QStringLiteral(" \u00B7 ")),
                                       TilloraType::text({.color = colors::color(colors::muted), .size = 12}));
            shown->setObjectName(QStringLiteral("order_detail_line_options"));
            shown->setWordWrap(true);
            texts->addWidget(shown);
        }
        if (const QString note = jsonText(jsonMember(line, "note")); !note.isEmpty()) {
            auto* noteRow = new QHBoxLayout;
            noteRow->setSpacing(4);
            noteRow->addWidget(glyphLabel(glyphs::stickyNote2, 14, colors::color(colors::muted)), 0, Qt::AlignTop);
            QLabel* noteText = plainLabel(note, TilloraType::text({.color = colors::color(colors::muted), .size = 12}));
            noteText->setObjectName(QStringLiteral("order_detail_line_note"));
            QFont italic = noteText->font();
            italic.setItalic(true);
            noteText->setFont(italic);
            noteText->setWordWrap(true);
            noteRow->addWidget(noteText, 1);
            texts->addLayout(noteRow);
        }
        rowLayout->addLayout(texts, 1);
        // Unlike the rows of the money section, a line without a total shows nothing here instead
        // of a dash.
        if (const QString total = order_detail::money(jsonMember(line, "total")); !total.isEmpty()) {
            QLabel* amount = plainLabel(total, TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 600}));
            amount->setObjectName(QStringLiteral("order_detail_line_total"));
            rowLayout->addWidget(amount, 0, Qt::AlignTop);
        }
        boxLayout->addWidget(row);
    }
    column->addWidget(box);

    // The money.
    QFrame* finance = tinted(QStringLiteral("order_detail_finance"), QStringLiteral("#F3F0EA"));
    auto* money = new QVBoxLayout(finance);
    money->setContentsMargins(14, 12, 14, 12);
    money->setSpacing(8);
    // Subtotal and total are added whatever the order holds; discount and taxes between them
    // appear only when the order has them. All amounts are shown as sent, and nothing is added up
    // here.
    money->addWidget(moneyRow(QStringLiteral("order_detail_subtotal"), l10n.t(QStringLiteral("Subtotal")),
                              order_detail::money(jsonMember(order, "subtotal"))));
    if (const Json& discount = jsonMember(order, "discount"); discount.is_object() && !discount.empty()) {
        QString name = jsonText(jsonMember(discount, "name"));
        if (name.isEmpty())
            name = l10n.t(QStringLiteral("Discount"));
        const Json& amount = jsonMember(discount, "amount");
        // Takes "amount" and uses "value" only when that is null, so an amount of 0 is still shown
        // as the discount.
        money->addWidget(moneyRow(QStringLiteral("order_detail_discount"), name,
                                  order_detail::money(amount.is_null() ? jsonMember(discount, "value") : amount), false,
                                  colors::ink));
    }
    const Json& taxes = jsonMember(order, "taxes");
    // One row for each tax in the order sent. A tax without a name gets the translated word "Tax",
    // and one whose "amount" is null shows its "total".
    for (const Json& tax : taxes.is_array() ? taxes : Json::array()) {
        QString name = jsonText(jsonMember(tax, "name"));
        if (name.isEmpty())
            name = l10n.t(QStringLiteral("Tax"));
        const Json& amount = jsonMember(tax, "amount");
        money->addWidget(moneyRow(QStringLiteral("order_detail_tax"), name,
                                  order_detail::money(amount.is_null() ? jsonMember(tax, "total") : amount), false,
                                  colors::muted));
    }
    money->addWidget(makeDivider());
    money->addWidget(moneyRow(QStringLiteral("order_detail_total"), l10n.t(QStringLiteral("Total")),
                              order_detail::money(jsonMember(order, "total")), true));
    column->addWidget(finance);

    // Paid or not, and how.
    const QString paymentId = jsonText(jsonMember(paymentStatus, "id"));
    // Only the exact id "paid" hides the banner; a missing id shows it as well. An id containing
    // "partial", such as "partially_paid", gives the amber form with an hourglass, and anything
    // else, such as "unpaid", gives the red one.
    if (paymentId != QLatin1String("paid")) {
        const bool partly = paymentId.contains(QLatin1String("partial"));
        const QColor text = colors::color(partly ? kAmberText : kRed);
        QFrame* banner = tinted(QStringLiteral("order_detail_unpaid"),
                                colors::color(partly ? kAmberFill : kRedFill).name());
        // Stores the choice as a dynamic property, so code or a style sheet can tell the two forms
        // apart without comparing colours.
        banner->setProperty("partly", partly);
        auto* row = new QHBoxLayout(banner);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(10);
        row->addWidget(glyphLabel(partly ? glyphs::hourglassTop : glyphs::errorOutline, 20, text));
        QString name = jsonText(jsonMember(paymentStatus, "name"));
        if (name.isEmpty())
            name = l10n.t(QStringLiteral("Payment"));
        QLabel* status = plainLabel(name, TilloraType::text({.color = text, .size = 14, .weight = 700}));
        status->setObjectName(QStringLiteral("order_detail_unpaid_status"));
        row->addWidget(status, 1);
        if (const QString due = order_detail::money(either(order, listOrder_, "due_amount")); !due.isEmpty()) {
            row->addWidget(plainLabel(caption(l10n.t(QStringLiteral("Amount due")), l10n),
                                      TilloraType::text({.color = text, .size = 11, .weight = 600})));
            QLabel* amount = plainLabel(due, TilloraType::text({.color = text, .size = 15, .weight = 800}));
            amount->setObjectName(QStringLiteral("order_detail_due"));
            row->addWidget(amount);
        }
        column->addWidget(banner);
    }
    const Json& payments = jsonMember(order, "payments");
    // Independent of the banner above: a partly paid order shows both the amount still due and the
    // payments made so far.
    if (payments.is_array() && !payments.empty()) {
        QFrame* paid = tinted(QStringLiteral("order_detail_payments"), QStringLiteral("#E8F5EE"));
        auto* list = new QVBoxLayout(paid);
        list->setContentsMargins(14, 12, 14, 12);
        list->setSpacing(8);
        list->addWidget(captionLabel(l10n.t(QStringLiteral("Payments")), l10n));
        for (const Json& payment : payments) {
            const Json& method = jsonMember(payment, "method");
            // The method is either an object with a name or a plain text. If neither gives a text,
            // the translated word "Payment" stands in.
            QString methodText = method.is_object() ? jsonText(jsonMember(method, "name")) : jsonText(method);
            if (methodText.isEmpty())
                methodText = l10n.t(QStringLiteral("Payment"));
            const Json& amount = jsonMember(payment, "amount");
            const QString amountText = amount.is_object() ? jsonText(jsonMember(amount, "formatted")) : jsonText(amount);
            const Json& voided = jsonMember(payment, "is_voided");
            // Only a JSON true marks a payment as voided; the number 1 or the text "true" does
            // not. The type is tested first, so the value is read as a boolean only when it is
            // one.
            const bool isVoided = voided.is_boolean() && voided.get<bool>();
            auto* row = new QWidget;
            row->setObjectName(QStringLiteral("order_detail_payment"));
            row->setProperty("voided", isVoided);
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            QLabel* left = plainLabel(methodText, TilloraType::text({.color = colors::color(kPaidGreen), .size = 14, .weight = 600}));
            left->setObjectName(QStringLiteral("order_detail_payment_method"));
            QLabel* right = plainLabel(amountText, TilloraType::text({.color = colors::color(isVoided ? colors::unselectedControl : kPaidGreen),
                                                                      .size = 14, .weight = 700}));
            right->setObjectName(QStringLiteral("order_detail_payment_amount"));
            // A voided payment stays in the list but is struck through, and its amount turns grey
            // while the method keeps its green. The font is copied from the label, which keeps the
            // size and weight set by its style.
            if (isVoided) {
                for (QLabel* label : {left, right}) {
                    QFont struck = label->font();
                    struck.setStrikeOut(true);
                    label->setFont(struck);
                }
            }
            rowLayout->addWidget(left, 1);
            rowLayout->addWidget(right);
            list->addWidget(row);
        }
        column->addWidget(paid);
    }

    // The order's notes.
    if (const QString notes = jsonText(jsonMember(order, "notes")); !notes.isEmpty()) {
        QFrame* strip = tinted(QStringLiteral("order_detail_notes"), QStringLiteral("#FFF8E6"));
        auto* row = new QHBoxLayout(strip);
        row->setContentsMargins(14, 12, 14, 12);
        row->setSpacing(10);
        row->addWidget(glyphLabel(glyphs::notes, 20, colors::color(kAmberText)), 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(captionLabel(l10n.t(QStringLiteral("Notes")), l10n));
        QLabel* text = plainLabel(notes, TilloraType::text({.color = colors::color(colors::ink), .size = 14}));
        text->setObjectName(QStringLiteral("order_detail_notes_text"));
        text->setWordWrap(true);
        texts->addWidget(text);
        row->addLayout(texts, 1);
        column->addWidget(strip);
    }
    // Takes up spare height when the pane is taller than its content, as with a short order in a
    // dialog of at least 520, so the sections stay together at the top.
    column->addStretch(1);
    return pane;
}

}  // namespace tillora
