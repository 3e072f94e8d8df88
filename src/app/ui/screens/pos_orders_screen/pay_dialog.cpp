/*
 * Takes the payment for one order in an overlay and closes with a PaymentResult; it charges
 * nothing itself. The first display starts load(), which waits for a pending submission if there
 * is one, obtains the payment details and ends in showMeta() or showFailure(). Once the details
 * are in, tiles, chips, keypad and keyboard all change the PayEntry, and redraw() derives the
 * texts, colours and enabled states from it. That entry is thus the single source for the status
 * band, the pay button and the result that confirm() hands over. While submitting_ is set, further
 * input is ignored.
 */
#include "ui/screens/pos_orders_screen/pay_dialog.h"

#include <algorithm>
#include <cmath>

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include "async/detached_task.h"
#include "data/l10n/app_localizations.h"
#include "data/pos/pos_controller.h"
#include "data/remote/api_exception.h"
#include "data/remote/failure_text.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/pos/price_keypad.h"
#include "ui/pos/register_money.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/body_scroll.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"
#include "ui/widgets/toggle_switch.h"

namespace tillora {

namespace {

// Measured on the parent widget, not on the dialog: from this width on the keypad stands beside
// the money pane. The next two are the widths sizeHint() asks for in the wide and the narrow
// layout.
constexpr int kWideFrom = 860;
constexpr int kWideMax = 800;
constexpr int kNarrowMax = 460;
constexpr int kLoadingHeight = 260;
constexpr int kTileGap = 10;
constexpr int kKeyHeight = 58;
constexpr QRgb kGreen = 0xFF187A4C;
constexpr QRgb kSlate = 0xFF3E4766;
constexpr QRgb kRed = 0xFFB42A2A;

// An id not listed here still gets a general icon, so a method the server adds later can be shown
// without a change.
char16_t methodGlyph(const QString& id)
{
    if (id == QLatin1String("cash"))
        return glyphs::payments;
    if (id == QLatin1String("card"))
        return glyphs::pointOfSale;
    if (id == QLatin1String("bank_transfer"))
        return glyphs::business;
    if (id == QLatin1String("mobile_wallet"))
        return glyphs::phonelinkRing;
    if (id == QLatin1String("gift_card"))
        return glyphs::cardGiftcard;
    return glyphs::sell;
}

// A payment method: its icon and name; the chosen one on a dark fill with a check.
class MethodTile : public QAbstractButton {
public:
    MethodTile(QString id, const QString& name, QWidget* parent) : QAbstractButton(parent), id_(std::move(id))
    {
        setText(name);
        setCheckable(true);
        // Tiles, like the other controls of the loaded view, take no focus, so that key presses
        // keep going to the dialog's keyPressEvent().
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(56);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        setObjectName(QStringLiteral("pay_method_") + id_);
    }
    const QString& id() const { return id_; }
    QSize sizeHint() const override { return {120, 56}; }

protected:
    // Left empty so that a click doesn't toggle the tile. The check mark is set in redraw() from
    // the entry's method, which means a second click can't uncheck the chosen tile and two tiles
    // with different ids can't both be checked.
    void nextCheckState() override {}
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.5);
        const bool on = isChecked();
        // Inset by half a pixel so that the one-pixel border falls on whole pixels and isn't cut
        // off at the edge.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(on ? Qt::NoPen : QPen(colors::color(colors::outlineVariant), 1));
        painter.setBrush(on ? colors::color(colors::ink) : colors::color(colors::white));
        painter.drawRoundedRect(box, 12, 12);
        const QColor ink = on ? colors::color(colors::white) : colors::color(colors::ink);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        QRect inner = rect().adjusted(14, 0, -14, 0);
        QFont icons(iconFontFamily());
        icons.setPixelSize(22);
        painter.setFont(icons);
        painter.setPen(ink);
        // On a right-to-left layout the icon goes to the right edge and the check to the left, as
        // a mirror image.
        const QRect iconBox = rtl ? QRect(inner.right() - 22, inner.top(), 22, inner.height())
                                  : QRect(inner.left(), inner.top(), 22, inner.height());
        painter.drawText(iconBox, Qt::AlignCenter, QString(QChar(methodGlyph(id_))));
        QRect checkBox;
        if (on) {
            checkBox = rtl ? QRect(inner.left(), inner.top(), 20, inner.height())
                           : QRect(inner.right() - 20, inner.top(), 20, inner.height());
            icons.setPixelSize(20);
            painter.setFont(icons);
            painter.drawText(checkBox, Qt::AlignCenter, QString(QChar(glyphs::check)));
        }
        // The text keeps 32 px clear for the icon (22 plus a gap of 10) and, when checked, 26 px
        // for the check (20 plus 6). A checked tile 200 px wide has 172 px inside its margins,
        // which leaves 114 px for the name; longer names are elided.
        QRect textBox = inner.adjusted(rtl ? (on ? 26 : 0) : 32, 0, rtl ? -32 : (on ? -26 : 0), 0);
        painter.setFont(TilloraType::text({.size = 15, .weight = 600}).font(font()));
        const QString shown = painter.fontMetrics().elidedText(text(), Qt::ElideRight, textBox.width());
        painter.drawText(textBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft), shown);
    }

private:
    QString id_;
};

QPushButton* chip(const QString& label, bool emphasised)
{
    auto* button = new QPushButton(label);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    // The border radius of 20 px below is half of this height, which gives the chip its round
    // ends.
    button->setMinimumHeight(40);
    const QString ground = emphasised ? QStringLiteral("#EEF0FF") : QStringLiteral("#FFFFFF");
    const QString border = emphasised ? QStringLiteral("#3D4EF5") : QStringLiteral("#E6E2DB");
    const QString ink = emphasised ? QStringLiteral("#2E3BD1") : QStringLiteral("#0E1030");
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;border:1px solid %2;border-radius:20px;"
                                         "padding:0 16px;color:%3;font-weight:%4;}"
                                         "QPushButton:disabled{color:#A8A6B0;}")
                              .arg(ground, border, ink, emphasised ? QStringLiteral("700") : QStringLiteral("600")));
    return button;
}

// The test is for a right-to-left language, so any such language counts here, not just Arabic.
bool isArabic(const AppLocalizations& l10n)
{
    return l10n.isRtl();
}

// Captions are upper-cased and spaced out, except in Arabic.
void setCaption(QLabel* label, const QString& text, const AppLocalizations& l10n, QColor color)
{
    const bool arabic = isArabic(l10n);
    label->setText(arabic ? text : text.toUpper());
    // Arabic letters join up, and extra spacing would pull the words apart, so the spacing drops
    // to zero there.
    TextStyle style = TilloraType::text({.color = color, .size = 12, .weight = 700});
    style.letterSpacing = arabic ? 0.0 : 0.8;
    style.applyTo(label);
}

// The amount map of the order: what is due, else the totals.
const Json& amountMapOf(const Json& order)
{
    // Static because the function returns a reference, which would dangle with a local object. The
    // other results point into the caller's order, so that order must outlive them.
    static const Json none = Json::object();
    for (const char* key : {"due_amount", "grand_total", "sub_total"}) {
        const Json& value = jsonMember(order, key);
        if (!value.is_null())
            return value;
    }
    return none;
}

}  // namespace

// ---- PayEntry ----

void PayEntry::setDue(double due, int precision)
{
    due_ = due;
    precision_ = precision;
}

// A lone "0" is replaced by the next digit: "0" then "5" gives "5", while "0" then "." gives "0.".
// A second point is dropped. From the first key on, the typed text counts instead of the due.
void PayEntry::append(const QString& key)
{
    touched_ = true;
    if (key == QLatin1String(".") && text_.contains(QLatin1Char('.')))
        return;
    if (text_ == QLatin1String("0") && key != QLatin1String(".") && key != QLatin1String("00"))
        text_.clear();
    text_ += key;
}

// On an untouched entry this also ends the use of the due, even when there is no text to shorten;
// with no text left the amount reads as 0.
void PayEntry::backspace()
{
    touched_ = true;
    text_.chop(1);
}

// The amount is stored as text, as if it had been typed, so later keys and backspace go on editing
// it.
void PayEntry::setAmount(double amount)
{
    touched_ = true;
    text_ = registerPlainNumber(amount, precision_);
}

// Until something is entered, the due itself counts as the amount. After that the text is read,
// with a trailing point dropped: "12." gives 12. Text that is no finite number, such as an empty
// string or a lone ".", gives 0.
double PayEntry::entered() const
{
    if (!touched_)
        return due_;
    QString text = text_;
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

// The part that goes to the order. Cash above the due is capped, since the rest is handed back as
// change: with 7300 due and 10000 given this is 7300. For other methods the typed amount stands,
// even above the due.
double PayEntry::payAmount() const
{
    const double typed = entered();
    return isCash() && typed >= due_ ? due_ : typed;
}

// Zero isn't partial; redraw() treats it as nothing entered yet.
bool PayEntry::isPartial() const
{
    const double pay = payAmount();
    return pay > 0 && pay < due_;
}

// With 7300 due and 10000 in cash, the result has cashGiven 10000, change 2700, a payment of 7300
// and mode "full". A card amount of 5000 gives mode "partial" and leaves cashGiven and change at
// their defaults.
PaymentResult PayEntry::result(bool withPrint) const
{
    PaymentResult result;
    const double pay = payAmount();
    if (isCash()) {
        result.cashGiven = entered();
        result.change = std::max(0.0, entered() - due_);
    }
    result.mode = pay >= due_ ? QStringLiteral("full") : QStringLiteral("partial");
    result.payments = Json::array(
        {Json{{"method", method_.toStdString()}, {"amount", pay}, {"transaction_id", nullptr}, {"gift_card_code", nullptr}}});
    result.withPrint = withPrint;
    return result;
}

// Rounds the due up to the next multiple of each step and keeps at most three distinct amounts
// above it. For 7300 the steps give 8000, 10000, 10000 again (skipped) and 25000, so the result is
// 8000, 10000 and 25000. A due of 60000 is already a multiple of the first three steps, which
// leaves only 75000 and 100000.
std::vector<double> payQuickAmounts(double due)
{
    std::vector<double> taken;
    for (const double step : {1000.0, 5000.0, 10000.0, 25000.0, 50000.0}) {
        const double candidate = step * std::ceil(due / step);
        if (candidate > due && std::find(taken.begin(), taken.end(), candidate) == taken.end())
            taken.push_back(candidate);
        if (taken.size() == 3)
            break;
    }
    return taken;
}

// The texts are translation keys; redraw() translates them and formats the value.
PayStatus payStatusOf(const PayEntry& entry)
{
    const bool cash = entry.isCash();
    if (entry.payAmount() <= 0)
        return {cash ? QStringLiteral("Enter the amount received") : QStringLiteral("Enter an amount"), std::nullopt,
                colors::muted};
    // Compared with what was entered, not with payAmount(), whose cap on cash would hide the
    // change. With 7300 due, 10000 gives change of 2700, and 5000 gives 2300 remaining with the
    // warning icon.
    const double diff = entry.entered() - entry.due();
    if (diff > 0)
        return {cash ? QStringLiteral("Change due") : QStringLiteral("Overpayment"), diff, kGreen};
    if (diff == 0)
        return {QStringLiteral("Exact \u2014 no change"), 0.0, kSlate};
    return {QStringLiteral("Short \u2014 remaining"), -diff, kRed, true};
}

// ---- PayDialog ----

PayDialog::PayDialog(state::Container& container, PayDialogOptions options, QWidget* parent)
    : Overlay<PaymentResult>(parent), container_(container), options_(std::move(options)),
      withPrint_(options_.printByDefault), views_(new QStackedLayout(this)), loading_(new QWidget),
      loadingText_(new QLabel), failed_(new QWidget), failure_(new QLabel), failedClose_(new QPushButton)
{
    // Only the loading and failed views are built here. The loaded view waits for showMeta(),
    // because its tiles, quick amounts and keypad depend on the details.
    setObjectName(QStringLiteral("pay_dialog"));
    setAccessibleName(QStringLiteral("PayDialog keys"));
    // The dialog itself holds the keyboard focus, so an amount can be typed without clicking a
    // field first.
    setFocusPolicy(Qt::StrongFocus);
    const AppLocalizations l10n = l10nOf(parent);

    loading_->setObjectName(QStringLiteral("pay_loading"));
    loading_->setFixedHeight(kLoadingHeight);
    auto* loadingColumn = new QVBoxLayout(loading_);
    loadingColumn->addStretch(1);
    loadingColumn->addWidget(new ProgressRing(colors::color(colors::primary), 36, 3.0), 0, Qt::AlignHCenter);
    loadingColumn->addSpacing(16);
    loadingText_->setObjectName(QStringLiteral("pay_loading_text"));
    loadingText_->setAlignment(Qt::AlignCenter);
    // With a pending submission the order may not exist yet, so the text speaks of preparing it
    // rather than of loading.
    loadingText_->setText(l10n.t(options_.pendingSubmission ? QStringLiteral("Preparing the order\u2026")
                                                            : QStringLiteral("Loading payment details")));
    TilloraType::text({.color = colors::color(colors::muted), .size = 15}).applyTo(loadingText_);
    loadingColumn->addWidget(loadingText_);
    loadingColumn->addStretch(1);
    views_->addWidget(loading_);

    failed_->setObjectName(QStringLiteral("pay_failed"));
    auto* failedColumn = new QVBoxLayout(failed_);
    failedColumn->setContentsMargins(24, 28, 24, 24);
    failedColumn->addWidget(glyphLabel(glyphs::errorOutline, 44, colors::color(colors::error)), 0, Qt::AlignHCenter);
    failedColumn->addSpacing(10);
    auto* failedTitle = new QLabel(l10n.t(QStringLiteral("Could not load the payment details")));
    failedTitle->setAlignment(Qt::AlignCenter);
    failedTitle->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::ink), .size = 17, .weight = 700}).applyTo(failedTitle);
    failedColumn->addWidget(failedTitle);
    failedColumn->addSpacing(6);
    failure_->setObjectName(QStringLiteral("pay_failure_text"));
    // The failure text may come from outside, so it is shown literally and not read as markup.
    failure_->setTextFormat(Qt::PlainText);
    failure_->setAlignment(Qt::AlignCenter);
    failure_->setWordWrap(true);
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(failure_);
    failedColumn->addWidget(failure_);
    failedColumn->addSpacing(18);
    failedClose_->setObjectName(QStringLiteral("pay_failed_close"));
    failedClose_->setText(l10n.t(QStringLiteral("Close")));
    failedClose_->setCursor(Qt::PointingHandCursor);
    failedClose_->setFocusPolicy(Qt::NoFocus);
    connect(failedClose_, &QPushButton::clicked, this, &OverlayPanel::dismiss);
    failedColumn->addWidget(failedClose_, 0, Qt::AlignHCenter);
    views_->addWidget(failed_);
    views_->setCurrentWidget(loading_);
}

QString PayDialog::failureText() const
{
    return failure_->text();
}

// The width follows the layout arrange() chose, and the height follows the view on show, with at
// least 520 once loaded. Code that changes either must call updateGeometry(), or the old size
// stays in use.
QSize PayDialog::sizeHint() const
{
    const int width = wide_ ? kWideMax : kNarrowMax;
    QWidget* shown = views_->currentWidget();
    const int height = shown ? std::max(shown->sizeHint().height(), shown->minimumSizeHint().height()) : 0;
    return {width, view_ == View::loaded ? std::max(height, 520) : height};
}

void PayDialog::showEvent(QShowEvent* event)
{
    Overlay<PaymentResult>::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    arrange();
    // A later show event still takes the focus and arranges again, but must not start a second
    // load.
    if (started_)
        return;
    // The one load of this dialog, from its first display.
    started_ = true;
    runDetached(load(QPointer<PayDialog>(this), container_.weak(), options_), QStringLiteral("pay dialog"));
}

// Runs detached and may outlive the dialog, so it works through self and takes its arguments by
// value. After each wait self has to be tested again before it is used.
QCoro::Task<> PayDialog::load(QPointer<PayDialog> self, state::WeakContainer container, PayDialogOptions options)
{
    try {
        std::optional<SubmitResult> submitted;
        if (options.pendingSubmission) {
            QCoro::Task<std::optional<SubmitResult>> waiting =
                SharedTask<std::optional<SubmitResult>>::wait(options.pendingSubmission);
            submitted = co_await std::move(waiting);
        }
        // With the dialog gone there is nobody to show the details to, so they aren't even
        // requested.
        if (!self)
            co_return;
        // A reference given by the opener wins; the submission's own is used only when there is
        // none.
        std::optional<QString> reference = options.orderReference;
        if (!reference && submitted)
            reference = submitted->reference;
        // Reached, for example, when the submission ended without a result. The exception is
        // caught below and becomes the failed view.
        if (!reference || reference->isEmpty())
            throw ApiException(ApiErrorKind::http, QStringLiteral("Check the cart before retrying."));
        Json meta;
        // A submission can bring the payment details, or the failure to get them, along with it.
        // Then no further request is made, and a failure thrown here ends in the same catch as the
        // others.
        if (submitted && submitted->paymentMeta) {
            if (submitted->paymentMeta->failure)
                throw *submitted->paymentMeta->failure;
            meta = submitted->paymentMeta->meta.value_or(Json::object());
        } else {
            // The container is held weakly, so it may have gone during the wait; the load then
            // ends without a message.
            state::Container* live = container.get();
            if (!live)
                co_return;
            QCoro::Task<Json> asking = live->notifier(posControllerProvider)->paymentMeta(ApiId(*reference));
            meta = co_await std::move(asking);
        }
        if (self)
            self->showMeta(meta);
    } catch (const std::exception&) {
        // Any failure on the way is this dialog's to show; the opener sees
        // the submission's own outcome.
        if (self)
            self->showFailure(std::current_exception());
    }
}

void PayDialog::showFailure(std::exception_ptr error)
{
    view_ = View::failed;
    // The qualifier is needed because the member failureText() hides the free function of that
    // name.
    failure_->setText(tillora::failureText(error, QStringLiteral("Payment")));
    views_->setCurrentWidget(failed_);
    updateGeometry();
}

// Reads the details leniently, since a missing or mistyped field must not stop the dialog. An
// order {"due_amount": {"amount": 7300, "precision": 0}} gives a due of 7300 without decimals;
// with no usable amount the due is 0, and without a precision 2 is taken.
void PayDialog::showMeta(const Json& meta)
{
    const Json& listed = jsonMember(meta, "payment_methods");
    methods_ = Json::array();
    if (listed.is_array()) {
        // Entries that aren't objects are left out, because buildLoaded() reads an id and a name
        // from each.
        for (const Json& method : listed) {
            if (method.is_object())
                methods_.push_back(method);
        }
    }
    const Json& orderValue = jsonMember(meta, "order");
    // A copy, kept in a local for the whole method: amountMapOf() returns a reference into it.
    const Json order = orderValue.is_object() ? orderValue : Json::object();
    const Json& amountValue = amountMapOf(order);
    const Json amount = amountValue.is_object() ? amountValue : Json::object();
    const Json& figure = jsonMember(amount, "amount");
    const double due = figure.is_number() ? figure.get<double>() : 0.0;
    QString currency = jsonText(jsonMember(amount, "currency"));
    // The order's own currency stands in when the amount map names none.
    if (jsonMember(amount, "currency").is_null())
        currency = jsonText(jsonMember(order, "currency"));
    currency_ = currency;
    const Json& formatted = jsonMember(amount, "formatted");
    // The server's formatted text goes in as a sample beside the currency, so it has to be read
    // before the first call of moneyText().
    style_ = MoneyStyle::of(formatted.is_null() ? QString() : jsonText(formatted), currency_);
    const Json& precision = jsonMember(amount, "precision");
    entry_.setDue(due, precision.is_number() ? static_cast<int>(precision.get<double>()) : 2);
    // The order matters from here on. The entry and the money style must be set before
    // buildLoaded(), which uses them for the chips and the keypad; arrange() then puts the keypad
    // in place, and redraw() fills in the labels that were built empty.
    view_ = View::loaded;
    buildLoaded();
    views_->setCurrentWidget(loaded_);
    arrange();
    redraw();
    setFocus(Qt::OtherFocusReason);
    updateGeometry();
}

QString PayDialog::moneyText(double amount) const
{
    const QString text = registerMoneyText(amount, entry_.precision(), style_);
    // An amount reads left to right also on a right-to-left screen: embedded,
    // so the currency stays on its side of the number.
    if (layoutDirection() == Qt::RightToLeft)
        return QStringLiteral("\u202A") + text + QStringLiteral("\u202C");
    return text;
}

// Builds the widgets but leaves the due, amount, status and pay button without text; redraw()
// fills those. It appends to tiles_ and chips_ without clearing them, so it is meant to run once
// for a dialog.
void PayDialog::buildLoaded()
{
    const AppLocalizations l10n = l10nOf(this);
    loaded_ = new QWidget;
    loaded_->setObjectName(QStringLiteral("pay_loaded"));
    auto* column = new QVBoxLayout(loaded_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header: a dark band with the due.
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("pay_header"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#pay_header{background:#0E1030;border-top-left-radius:16px;"
                                         "border-top-right-radius:16px;}"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(24, 18, 12, 18);
    auto* headerTexts = new QVBoxLayout;
    headerTexts->setSpacing(2);
    auto* title = new QLabel(l10n.t(QStringLiteral("Take payment")));
    title->setObjectName(QStringLiteral("pay_title"));
    TilloraType::brand(18, {.color = QColor(Qt::white), .weight = 700}).applyTo(title);
    headerTexts->addWidget(title);
    auto* dueCaption = new QLabel;
    setCaption(dueCaption, l10n.t(QStringLiteral("Amount due")), l10n, colors::color(colors::inversePrimary));
    headerTexts->addWidget(dueCaption);
    dueLabel_ = new QLabel;
    dueLabel_->setObjectName(QStringLiteral("pay-due"));
    dueLabel_->setTextFormat(Qt::PlainText);
    TilloraType::brand(30, {.color = QColor(Qt::white), .weight = 700}).applyTo(dueLabel_);
    headerTexts->addWidget(dueLabel_);
    headerRow->addLayout(headerTexts, 1);
    headerClose_ = new QToolButton;
    headerClose_->setObjectName(QStringLiteral("pay_header_close"));
    headerClose_->setToolTip(l10n.t(QStringLiteral("Close")));
    headerClose_->setIcon(glyphIcon(glyphs::close, Qt::white));
    headerClose_->setIconSize(QSize(22, 22));
    headerClose_->setAutoRaise(true);
    headerClose_->setMinimumSize(44, 44);
    headerClose_->setFocusPolicy(Qt::NoFocus);
    headerClose_->setCursor(Qt::PointingHandCursor);
    connect(headerClose_, &QToolButton::clicked, this, &OverlayPanel::dismiss);
    headerRow->addWidget(headerClose_, 0, Qt::AlignTop);
    column->addWidget(header);

    // Body: the money pane and, wide, the keypad beside it.
    auto* bodyWidget = new QWidget;
    body_ = new QHBoxLayout(bodyWidget);
    body_->setContentsMargins(24, 20, 24, 12);
    body_->setSpacing(18);
    auto* paneWidget = new QWidget;
    pane_ = new QVBoxLayout(paneWidget);
    pane_->setContentsMargins(0, 0, 0, 0);
    pane_->setSpacing(12);
    body_->addWidget(paneWidget, 5);

    auto* methodsCaption = new QLabel;
    setCaption(methodsCaption, l10n.t(QStringLiteral("Payment method")), l10n, colors::color(colors::muted));
    pane_->addWidget(methodsCaption);
    // Up to four methods stand in two columns, five or more in three. With five, the last tile has
    // index 4 and goes to row 1, column 1, counted from 0.
    columns_ = methods_.size() < 5 ? 2 : 3;
    methodGrid_ = new QGridLayout;
    methodGrid_->setHorizontalSpacing(kTileGap);
    methodGrid_->setVerticalSpacing(kTileGap);
    int index = 0;
    for (const Json& method : methods_) {
        auto* tile = new MethodTile(jsonText(jsonMember(method, "id")), jsonText(jsonMember(method, "name")), this);
        connect(tile, &QAbstractButton::clicked, this, [this, tile] { selectMethod(tile->id()); });
        methodGrid_->addWidget(tile, index / columns_, index % columns_);
        tiles_.push_back(tile);
        ++index;
    }
    // Equal stretch keeps the columns the same width even when one has no tile: a single method
    // fills half the row.
    for (int c = 0; c < columns_; ++c)
        methodGrid_->setColumnStretch(c, 1);
    pane_->addLayout(methodGrid_);

    auto* amountBox = new QWidget;
    amountBox->setObjectName(QStringLiteral("pay_amount_box"));
    amountBox->setAttribute(Qt::WA_StyledBackground);
    amountBox->setStyleSheet(QStringLiteral("#pay_amount_box{background:#F3F0EA;border-radius:12px;}"));
    auto* amountColumn = new QVBoxLayout(amountBox);
    amountColumn->setContentsMargins(16, 10, 16, 10);
    amountColumn->setSpacing(2);
    amountCaption_ = new QLabel;
    amountCaption_->setObjectName(QStringLiteral("pay_amount_caption"));
    amountColumn->addWidget(amountCaption_);
    amount_ = new QLabel;
    amount_->setObjectName(QStringLiteral("pay-amount"));
    amount_->setTextFormat(Qt::PlainText);
    amountColumn->addWidget(amount_);
    pane_->addWidget(amountBox);

    chipRow_ = new QWidget;
    chipRow_->setObjectName(QStringLiteral("pay_quick_amounts"));
    auto* flow = new FlowLayout(chipRow_, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    auto* exact = chip(l10n.t(QStringLiteral("Exact")), true);
    exact->setObjectName(QStringLiteral("pay_exact"));
    connect(exact, &QPushButton::clicked, this, [this] {
        // Chips are disabled during submission as well; the test covers a click that still gets
        // through.
        if (submitting_)
            return;
        entry_.setAmount(entry_.due());
        redraw();
    });
    flow->addWidget(exact);
    chips_.push_back(exact);
    // Worked out once, from the due as loaded; typing an amount later doesn't change the choice.
    for (const double quick : payQuickAmounts(entry_.due())) {
        auto* button = chip(moneyText(quick), false);
        button->setObjectName(QStringLiteral("pay_quick"));
        connect(button, &QPushButton::clicked, this, [this, quick] {
            if (submitting_)
                return;
            entry_.setAmount(quick);
            redraw();
        });
        flow->addWidget(button);
        chips_.push_back(button);
    }
    pane_->addWidget(chipRow_);

    // Belongs to no layout yet: arrange() puts it into the pane or beside it, depending on the
    // width.
    keypadSlot_ = new QWidget;
    auto* slotColumn = new QVBoxLayout(keypadSlot_);
    slotColumn->setContentsMargins(0, 0, 0, 0);
    // The bottom left key follows the currency: a point when it has decimals, "00" when it has
    // none. The names given here are the ones press() receives.
    keypad_ = new PriceKeyGrid(
        {entry_.precision() >= 1 ? QStringLiteral(".") : QStringLiteral("00"), QStringLiteral("0"), QStringLiteral("backspace")},
        kKeyHeight, l10n);
    keypad_->setObjectName(QStringLiteral("pay_keypad"));
    connect(keypad_, &PriceKeyGrid::pressed, this, &PayDialog::press);
    slotColumn->addWidget(keypad_, 0, Qt::AlignTop | Qt::AlignHCenter);
    slotColumn->addStretch(1);

    status_ = new QWidget;
    status_->setObjectName(QStringLiteral("pay_status_band"));
    status_->setAttribute(Qt::WA_StyledBackground);
    auto* statusRow = new QHBoxLayout(status_);
    statusRow->setContentsMargins(14, 10, 14, 10);
    statusRow->setSpacing(8);
    statusIcon_ = glyphLabel(glyphs::warningAmber, 20, QColor::fromRgba(kRed));
    statusRow->addWidget(statusIcon_);
    statusText_ = new QLabel;
    statusText_->setObjectName(QStringLiteral("pay-status"));
    statusRow->addWidget(statusText_, 1);
    statusValue_ = new QLabel;
    statusValue_->setObjectName(QStringLiteral("pay-status-value"));
    statusValue_->setTextFormat(Qt::PlainText);
    statusRow->addWidget(statusValue_);
    pane_->addWidget(status_);

    auto* printRow = new QHBoxLayout;
    printRow->setSpacing(10);
    printRow->addWidget(glyphLabel(glyphs::receiptLong, 22, colors::color(colors::muted)));
    auto* printTexts = new QVBoxLayout;
    printTexts->setSpacing(0);
    auto* printTitle = new QLabel(l10n.t(QStringLiteral("Print receipt")));
    TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 600}).applyTo(printTitle);
    printTexts->addWidget(printTitle);
    printState_ = new QLabel;
    printState_->setObjectName(QStringLiteral("pay_print_state"));
    TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(printState_);
    printTexts->addWidget(printState_);
    printRow->addLayout(printTexts, 1);
    print_ = new ToggleSwitch;
    print_->setObjectName(QStringLiteral("pay_print_switch"));
    print_->setFocusPolicy(Qt::NoFocus);
    // Set before the signal is connected. The handler calls redraw(), which stops only while
    // loaded_ is null, and by now it isn't, while the footer buttons redraw() touches don't exist
    // yet.
    print_->setChecked(withPrint_);
    connect(print_, &QAbstractButton::toggled, this, [this](bool on) {
        withPrint_ = on;
        redraw();
    });
    printRow->addWidget(print_);
    pane_->addLayout(printRow);
    pane_->addStretch(1);
    // Only the body scrolls; the header with the due and the footer with the pay button stay in
    // view on a low screen.
    column->addWidget(makeBodyScroll(bodyWidget, QStringLiteral("pay_body")), 1);

    // Footer: Close and the pay button, one part to two.
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(24, 8, 24, 20);
    footer->setSpacing(12);
    close_ = new QPushButton(l10n.t(QStringLiteral("Close")));
    close_->setObjectName(QStringLiteral("pay_close"));
    close_->setProperty("variant", QStringLiteral("outlined"));
    close_->setFocusPolicy(Qt::NoFocus);
    close_->setCursor(Qt::PointingHandCursor);
    close_->setMinimumHeight(54);
    connect(close_, &QPushButton::clicked, this, &OverlayPanel::dismiss);
    footer->addWidget(close_, 1);
    pay_ = new QPushButton;
    pay_->setObjectName(QStringLiteral("pay_confirm"));
    pay_->setFocusPolicy(Qt::NoFocus);
    pay_->setCursor(Qt::PointingHandCursor);
    pay_->setMinimumHeight(54);
    // The layout lies inside the button so that the ring can turn at its leading edge while the
    // button's own text stays visible.
    auto* payRow = new QHBoxLayout(pay_);
    payRow->setContentsMargins(18, 0, 18, 0);
    payRing_ = new ProgressRing(QColor(Qt::white), 20, 2.4);
    payRing_->hide();
    payRow->addWidget(payRing_, 0, Qt::AlignVCenter | Qt::AlignLeading);
    payRow->addStretch(1);
    connect(pay_, &QPushButton::clicked, this, &PayDialog::confirm);
    footer->addWidget(pay_, 2);
    column->addLayout(footer);
    views_->addWidget(loaded_);
}

// Picks the layout from the parent's width: 860 is wide, 859 is narrow, and no parent counts as
// wide. It runs on show, resize, change of parent and after loading, so it moves the keypad only
// when it is in the wrong place.
void PayDialog::arrange()
{
    QWidget* area = parentWidget();
    const bool wide = !area || area->width() >= kWideFrom;
    const bool changed = wide != wide_;
    wide_ = wide;
    // Before the details arrive there is no keypad to move, but the width in sizeHint() has
    // changed all the same.
    if (!loaded_) {
        if (changed)
            updateGeometry();
        return;
    }
    // Wide: the keypad beside the money pane (5 to 4); narrow: inside it,
    // after the quick amounts.
    const int inPane = pane_->indexOf(keypadSlot_);
    const int inBody = body_->indexOf(keypadSlot_);
    if (wide && inBody < 0) {
        if (inPane >= 0)
            pane_->removeWidget(keypadSlot_);
        body_->addWidget(keypadSlot_, 4);
    } else if (!wide && inPane < 0) {
        if (inBody >= 0)
            body_->removeWidget(keypadSlot_);
        pane_->insertWidget(pane_->indexOf(chipRow_) + 1, keypadSlot_);
    }
    // Moving between the layouts can change the parent widget, and QWidget hides a widget whose
    // parent changes.
    keypadSlot_->show();
    if (changed)
        updateGeometry();
}

void PayDialog::resizeEvent(QResizeEvent* event)
{
    Overlay<PaymentResult>::resizeEvent(event);
    arrange();
}

void PayDialog::changeEvent(QEvent* event)
{
    Overlay<PaymentResult>::changeEvent(event);
    // showPayDialog() detaches the dialog before handing it to the host, so the width has to be
    // judged anew against whatever parent it gets.
    if (event->type() == QEvent::ParentChange)
        arrange();
}

// Sets every state that depends on the entry, the print choice or submitting_, so a handler only
// changes the data and calls this. Before the loaded view exists there is nothing to set.
void PayDialog::redraw()
{
    if (!loaded_)
        return;
    const AppLocalizations l10n = l10nOf(this);
    const bool cash = entry_.isCash();
    dueLabel_->setText(moneyText(entry_.due()));
    for (QAbstractButton* tile : tiles_) {
        // The cast holds because buildLoaded() puts only MethodTile objects into tiles_.
        tile->setChecked(static_cast<MethodTile*>(tile)->id() == entry_.method());
        tile->setEnabled(!submitting_);
    }
    setCaption(amountCaption_, l10n.t(cash ? QStringLiteral("Amount received") : QStringLiteral("Amount to charge")),
               l10n, colors::color(colors::muted));
    // Everything has been erased: the amount reads as zero and is drawn in a paler colour, to set
    // it apart from an entered figure.
    const bool placeholder = entry_.isTouched() && entry_.text().isEmpty();
    // Shows what was entered, so cash above the due stays visible here, while the pay button names
    // the capped amount.
    amount_->setText(moneyText(entry_.entered()));
    TilloraType::brand(28, {.color = placeholder ? colors::color(colors::unselectedControl) : colors::color(colors::ink),
                            .weight = 700})
        .applyTo(amount_);
    // Quick amounts stand for notes handed over, so they are shown for cash only.
    chipRow_->setVisible(cash);
    for (QAbstractButton* button : chips_)
        button->setEnabled(!submitting_);
    for (QAbstractButton* key : keypad_->findChildren<QAbstractButton*>())
        key->setEnabled(!submitting_);

    const PayStatus status = payStatusOf(entry_);
    const QColor tone = QColor::fromRgba(status.tone);
    statusText_->setText(l10n.t(status.text));
    TilloraType::text({.color = tone, .size = 15, .weight = 600}).applyTo(statusText_);
    // Without an amount there is no difference to show, so the value is hidden; an exact payment
    // does show its zero.
    statusValue_->setVisible(status.value.has_value());
    statusValue_->setText(status.value ? moneyText(*status.value) : QString());
    TilloraType::text({.color = tone, .size = 17, .weight = 700}).applyTo(statusValue_);
    statusIcon_->setVisible(status.warning);
    // The band takes a tenth of the opacity of the text's own colour, so the two always match.
    status_->setStyleSheet(QStringLiteral("#pay_status_band{background:%1;border-radius:12px;}")
                               .arg(colors::withAlpha(status.tone, 0.1).name(QColor::HexArgb)));

    printState_->setText(l10n.t(withPrint_ ? QStringLiteral("On \u2014 receipt prints") : QStringLiteral("Off \u2014 no receipt")));
    print_->setEnabled(!submitting_);
    headerClose_->setEnabled(!submitting_);
    close_->setEnabled(!submitting_);

    const double pay = entry_.payAmount();
    const bool partial = entry_.isPartial();
    // Nothing can be paid at zero, and a second click is shut out during submission.
    pay_->setEnabled(pay > 0 && !submitting_);
    payRing_->setVisible(submitting_);
    QString label;
    // Submitting is tested first, because the amount is still there and would otherwise bring back
    // the pay or partial label.
    if (submitting_)
        label = l10n.t(QStringLiteral("Processing"));
    else if (pay <= 0)
        label = l10n.t(QStringLiteral("Enter an amount"));
    else if (partial)
        label = l10n.t(QStringLiteral("Partial payment")) + QStringLiteral("  ") + moneyText(pay);
    else
        label = l10n.t(QStringLiteral("Pay")) + QLatin1Char(' ') + moneyText(pay);
    pay_->setText(label);
    pay_->setIcon(partial && !submitting_ ? glyphIcon(glyphs::warningAmber, colors::color(colors::ink)) : QIcon());
    pay_->setIconSize(QSize(20, 20));
    // This style has no rule for the disabled state and needs none: a partial amount is above
    // zero, so outside submission the button is enabled. During submission the other style
    // applies, with its grey.
    if (partial && !submitting_) {
        pay_->setStyleSheet(QStringLiteral("QPushButton{background:#FFF3D6;border:2px solid #F5A800;border-radius:14px;"
                                           "color:#0E1030;font-size:17px;font-weight:700;}"));
    } else {
        pay_->setStyleSheet(QStringLiteral("QPushButton{background:#3D4EF5;border:none;border-radius:14px;color:white;"
                                           "font-size:17px;font-weight:700;}"
                                           "QPushButton:disabled{background:#D0CCC8;color:#5B5D75;}"));
    }
}

// The keypad and the keyboard both end here. The guard matters most for the keyboard, which isn't
// stopped by disabled buttons.
void PayDialog::press(const QString& key)
{
    if (view_ != View::loaded || submitting_)
        return;
    if (key == QLatin1String("backspace"))
        entry_.backspace();
    else
        entry_.append(key);
    redraw();
}

void PayDialog::selectMethod(const QString& methodId)
{
    if (view_ != View::loaded || submitting_)
        return;
    entry_.setMethod(methodId);
    // The method decides how the amount is read, so everything is redrawn: with 7300 due, 10000 is
    // change for cash but an overpayment by card.
    redraw();
}

// Return reaches this directly, without the button, so the amount is tested here again.
void PayDialog::confirm()
{
    if (view_ != View::loaded || submitting_ || entry_.payAmount() <= 0)
        return;
    // Set before accept(), so that a second click or Return stops at the guard above. It isn't
    // cleared here, and the redraw shows the spinning button.
    submitting_ = true;
    redraw();
    accept(entry_.result(withPrint_));
}

// Gives null for an unknown id, and for any id before the details are loaded, when there are no
// tiles.
QAbstractButton* PayDialog::methodTile(const QString& methodId) const
{
    for (QAbstractButton* tile : tiles_) {
        if (static_cast<MethodTile*>(tile)->id() == methodId)
            return tile;
    }
    return nullptr;
}

std::vector<QAbstractButton*> PayDialog::methodTiles() const
{
    return tiles_;
}

// "Exact" comes first, followed by the amounts in the order payQuickAmounts() gave them.
std::vector<QAbstractButton*> PayDialog::quickChips() const
{
    return chips_;
}

// The order of the tests matters: commands first, then key codes, then the typed text, and what is
// left goes to the base class. Everything that edits the amount passes through press().
void PayDialog::keyPressEvent(QKeyEvent* event)
{
    if (view_ != View::loaded || submitting_) {
        // Escape is the host's (it asks mayDismiss); everything else waits.
        if (event->key() != Qt::Key_Escape)
            event->accept();
        else
            Overlay<PaymentResult>::keyPressEvent(event);
        return;
    }
    const int key = event->key();
    const bool keypad = event->modifiers().testFlag(Qt::KeypadModifier);
    if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
        press(QStringLiteral("backspace"));
        return;
    }
    // Key_Return is the main key and Key_Enter the one on the number pad; both confirm.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        confirm();
        return;
    }
    const auto point = [this] {
        // Whole-unit currencies take no point.
        if (entry_.precision() > 0)
            press(QStringLiteral("."));
    };
    // Digits of the number pad are taken by key code, whatever text the event carries.
    if (keypad && key >= Qt::Key_0 && key <= Qt::Key_9) {
        press(QString(QChar(u'0' + (key - Qt::Key_0))));
        return;
    }
    // Both count as the decimal point, since which of the two a keyboard offers depends on its
    // layout.
    if (key == Qt::Key_Period || key == Qt::Key_Comma) {
        point();
        return;
    }
    const QString text = event->text();
    // isDigit() also accepts digits of other scripts. They are turned into 0 to 9 by value, so an
    // Arabic-Indic five arrives as "5", because entered() can parse only those.
    if (text.size() == 1 && text.at(0).isDigit()) {
        press(QString::number(text.at(0).digitValue()));
        return;
    }
    if (text == QLatin1String(".") || text == QLatin1String(",")) {
        point();
        return;
    }
    // Covers events that carry a digit's key code but no text.
    if (text.isEmpty() && key >= Qt::Key_0 && key <= Qt::Key_9) {
        press(QString(QChar(u'0' + (key - Qt::Key_0))));
        return;
    }
    Overlay<PaymentResult>::keyPressEvent(event);
}

namespace {

// showPayDialog() is no coroutine itself, so it needs this one to return a finished task with no
// result.
QCoro::Task<std::optional<PaymentResult>> nothingPaid()
{
    co_return std::nullopt;
}

}  // namespace

QCoro::Task<std::optional<PaymentResult>> showPayDialog(state::Container& container, QWidget* context,
                                                        PayDialogOptions options)
{
    // Without a context or a host nothing can be shown, and the caller gets an empty result
    // instead of an error.
    OverlayHost* host = context ? overlayHostFor(context) : nullptr;
    if (!host)
        return nothingPaid();
    // Read before the move in the next statement, after which the options can no longer be relied
    // on.
    const bool pending = options.pendingSubmission != nullptr;
    // The host serves as parent during construction because the constructor takes the language
    // from it. The dialog is then detached and handed to the host, which shows it.
    auto* dialog = new PayDialog(container, std::move(options), host);
    dialog->setParent(nullptr);
    // While a submission is still pending, the dialog is opened as not dismissible.
    return host->showDialog(dialog, {.dismissible = !pending});
}

}  // namespace tillora
