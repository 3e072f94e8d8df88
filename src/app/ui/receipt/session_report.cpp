/*
 * Turns a closed cash session into a one-page PDF and brings it to paper. The session map is first
 * cleaned of direction marks, then read through a small reader that gives nothing for a missing
 * value, and a writer adds a line to the page for each value that is there. Blocks are only
 * collected until toPdf lays them out and paints them at the end. The printing function reads
 * design, language and printers from the container, offers the report to the cashier printers, and
 * opens the print dialog when none takes it. Both ways build through the same function, each with
 * its own width.
 */
#include "ui/receipt/session_report.h"

#include <optional>

#include <QStringList>

#include "async/clock.h"
#include "data/locale_store.h"
#include "data/printing/print_service.h"
#include "data/printing/printers_provider.h"
#include "data/printing/receipt_design_provider.h"
#include "ui/receipt/print_text.h"
#include "ui/receipt/print_theme.h"
#include "ui/receipt/roll_page.h"

namespace tillora {

namespace {

// The printed-time line at the foot uses this grey; the other texts keep the default black.
const QColor kGrey(0x61, 0x61, 0x61);
// The width for the dialog's report, where no roll printer is there to give its own.
constexpr qint64 kDialogDots = 576;

// A label in English and Arabic.
struct Label {
    // Pointers to UTF-16 literals let the whole label table be constexpr; a QString is made when a
    // label is asked for in a language.
    const char16_t* en;
    const char16_t* ar;
    QString in(bool arabic) const { return QString::fromUtf16(arabic ? ar : en); }
};

constexpr Label kTitle{u"SESSION CLOSURE REPORT", u"تقرير إغلاق السجل"};
constexpr Label kCashier{u"Cashier", u"الكاشير"};
constexpr Label kClosedBy{u"Closed by", u"أُغلق بواسطة"};
constexpr Label kOpenedAt{u"Opened at", u"وقت الفتح"};
constexpr Label kClosedAt{u"Closed at", u"وقت الإغلاق"};
constexpr Label kOpeningFloat{u"Opening float", u"الرصيد الافتتاحي"};
constexpr Label kCashSales{u"Cash sales", u"المبيعات النقدية"};
constexpr Label kCardSales{u"Card sales", u"المبيعات بالبطاقة"};
constexpr Label kOtherSales{u"Other sales", u"مبيعات أخرى"};
constexpr Label kTotalSales{u"Total sales", u"إجمالي المبيعات"};
constexpr Label kTotalRefunds{u"Total refunds", u"إجمالي المرتجعات"};
constexpr Label kOrdersCount{u"Orders count", u"عدد الطلبات"};
constexpr Label kExpectedCash{u"Expected cash", u"النقد المتوقع"};
constexpr Label kCountedCash{u"Counted cash", u"النقد الفعلي"};
constexpr Label kDifference{u"Difference", u"الفرق"};
constexpr Label kReason{u"Reason", u"سبب الفرق"};
constexpr Label kCarried{u"Carried to next session", u"المرحّل للسجل التالي"};
constexpr Label kRemoved{u"Cash removed", u"المسحوب من السجل"};
constexpr Label kPrinted{u"Printed", u"طُبع"};
// The three words verdictOf chooses from for the difference row.
constexpr Label kExact{u"Exact", u"مطابق"};
constexpr Label kOver{u"Over", u"زيادة"};
constexpr Label kShort{u"Short", u"نقص"};

// Reads the session map by the report's value rules.
class SessionValues {
public:
    // Keeps a reference, not a copy: the map must outlive the reader and stay unchanged while
    // pointers from present() or object() are in use.
    explicit SessionValues(const Json& session) : session_(session) {}

    // The value of `key`; a missing key and null alike are nothing.
    const Json* present(const char* key) const
    {
        const Json& value = jsonMember(session_, key);
        return value.is_null() ? nullptr : &value;
    }
    // `key` when it is an object; nothing when missing; fails when it is
    // there as anything else.
    const Json* object(const char* key) const
    {
        const Json* value = present(key);
        // Null counts as missing and passes, so "opened_by": null leaves its row out, while
        // "opened_by": 7 ends the build with an error that names the key.
        if (value && !value->is_object())
            throw SessionReportError(std::string("The session's ") + key + " is not an object");
        return value;
    }
    // A text row's value: nothing when missing or its text form is empty.
    std::optional<QString> text(const char* key) const { return textOf(present(key)); }
    // The "name" of an object under `key`.
    std::optional<QString> name(const char* key) const
    {
        const Json* holder = object(key);
        // An object without a "name" gives nothing too, so the caller can't tell it from a missing
        // object, and treats both by leaving the line out.
        return holder ? textOf(present(*holder, "name")) : std::nullopt;
    }
    // A money row's value: its "formatted" text (empty without one) when
    // the value is an object; nothing otherwise.
    std::optional<QString> money(const char* key) const
    {
        const Json* value = present(key);
        if (!value || !value->is_object())
            return std::nullopt;
        // The empty text is still a value: an object without "formatted" prints its label with
        // nothing beside it, while a bare number such as 12.5 drops the row.
        return textOf(present(*value, "formatted")).value_or(QString());
    }

private:
    // The same lookup on any object, for the members of a nested one such as "name" or
    // "formatted".
    static const Json* present(const Json& object, const char* key)
    {
        const Json& value = jsonMember(object, key);
        return value.is_null() ? nullptr : &value;
    }
    static std::optional<QString> textOf(const Json* value)
    {
        if (!value)
            return std::nullopt;
        // An empty text becomes nothing here, which is what lets row() decide on the optional
        // alone.
        QString text = jsonText(*value);
        return text.isEmpty() ? std::nullopt : std::optional(std::move(text));
    }

    const Json& session_;
};

class ReportWriter {
public:
    ReportWriter(RollPage& page, bool arabic) : page_(page), arabic_(arabic) {}

    // Adds a label and its value as one line. Missing values are dropped here, so the report can
    // list its rows without a check at each call.
    void row(const Label& label, const std::optional<QString>& value, bool strong = false)
    {
        if (!value)
            return;
        const double labelSize = strong ? 11 : 10;
        const double valueSize = strong ? 12 : 10;
        // The label follows the page's direction, but the value is forced left to right, so the
        // parts of an amount or a date keep their order on an Arabic page. It still stands at the
        // line's end.
        page_.add(rowBlock(PrintText{{PrintSpan{label.in(arabic_), labelSize, strong}}, std::nullopt, 0},
                           PrintText{{PrintSpan{*value, valueSize, strong}}, Qt::LeftToRight, 0}, 1.5, 1.5));
    }
    // The line stands centred in 16 points of height, so a 1 point rule has 7.5 points free on
    // either side.
    void rule(double thickness = 1) { page_.add(ruleBlock(thickness, 16)); }

private:
    RollPage& page_;
    bool arabic_;
};

// Chooses the word by the sign of the amount: 0 is Exact, 2.5 is Over, -2.5 is Short. Without a
// numeric amount there is no word, and the difference shows its formatted text alone.
std::optional<Label> verdictOf(const Json* cashOverShort)
{
    if (!cashOverShort)
        return std::nullopt;
    const Json& amount = jsonMember(*cashOverShort, "amount");
    if (!amount.is_number())
        return std::nullopt;
    const double value = amount.get<double>();
    if (value == 0)
        return kExact;
    return value > 0 ? kOver : kShort;
}

}  // namespace

// The parameters are taken by value because a coroutine may outlive its caller's arguments. A
// SessionReportError thrown in here reaches whoever awaits the task.
QCoro::Task<QByteArray> buildSessionReportPdf(Json session, ReceiptFont font, QString lang, qint64 widthDots)
{
    // Cloud texts carry direction marks around numbers; a stray one
    // reorders a printed line.
    session = deepSan(session);
    // Made after the cleaning, as it refers to the local map; from here on the map must not be
    // assigned again, or cashOverShort below would dangle.
    const SessionValues values(session);
    const bool arabic = lang == u"ar";
    const auto ltr = std::optional(Qt::LeftToRight);

    // Every object the report reads is checked before anything is laid out.
    const auto registerName = values.name("pos_register");
    const auto openedBy = values.name("opened_by");
    const auto closedBy = values.name("closed_by");
    // Kept as a pointer for the verdict further down, which needs the raw amount and not just its
    // formatted text.
    const Json* cashOverShort = values.object("cash_over_short");

    RollPage page(widthDots, printTheme(font, false, false), arabic ? Qt::RightToLeft : Qt::LeftToRight);
    ReportWriter report(page, arabic);

    page.add(textBlock(kTitle.in(arabic), 13, PrintAlign::center, true));
    // Left to right keeps the # in front of the number on an Arabic page as well.
    page.add(textBlock(PrintText{{PrintSpan{u'#' + values.text("id").value_or(QString()), 16, true}}, ltr, 0},
                       PrintAlign::center));
    if (registerName)
        page.add(textBlock(*registerName, 10, PrintAlign::center));
    report.rule(1.2);

    report.row(kCashier, openedBy);
    report.row(kClosedBy, closedBy);
    report.row(kOpenedAt, values.text("opened_at"));
    report.row(kClosedAt, values.text("closed_at"));
    report.rule();

    report.row(kOpeningFloat, values.money("opening_float"));
    report.row(kCashSales, values.money("system_cash_sales"));
    report.row(kCardSales, values.money("system_card_sales"));
    report.row(kOtherSales, values.money("system_other_sales"));
    report.row(kTotalSales, values.money("total_sales"));
    report.row(kTotalRefunds, values.money("total_refunds"));
    report.row(kOrdersCount, values.text("orders_count"));
    report.rule();

    report.row(kExpectedCash, values.money("expected_cash"), true);
    report.row(kCountedCash, values.money("declared_cash"), true);
    // Collects what is known of the difference: with both parts it reads like "-5.00 · Short",
    // with one part it has no separator.
    QStringList difference;
    if (const auto formatted = values.money("cash_over_short"); formatted && !formatted->isEmpty())
        difference << *formatted;
    if (const auto verdict = verdictOf(cashOverShort))
        difference << verdict->in(arabic);
    report.row(kDifference, difference.join(QStringLiteral(" · ")), true);
    report.row(kReason, values.text("discrepancy_reason"));
    report.rule();

    report.row(kCarried, values.money("carry_forward_amount"), true);
    report.row(kRemoved, values.money("cash_removed"), true);
    page.add(spaceBlock(6));
    const QString printedAt = Clock::current().now().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    page.add(textBlock(PrintText{{PrintSpan{kPrinted.in(arabic) + QStringLiteral(": ") + printedAt, 8, false, kGrey}},
                                 ltr, 0},
                       PrintAlign::center));
    co_return page.toPdf(QStringLiteral("Session report"));
}

QCoro::Task<> printSessionReport(state::WeakContainer container, Json session)
{
    // Needs a container that is still alive at the call. All that is read from it is read before
    // the first co_await, so nothing later depends on it.
    state::Container& app = *container;
    const ReceiptDesign design = app.read(receiptDesignProvider).design;
    const QString lang = design.resolveLang(app.read(localeProvider));
    const ReceiptFont font = design.font;
    const auto cashiers = printersForRole(app.read(printersProvider), PrinterRole::cashier);
    const auto printService = app.read(printServiceProvider);
    const auto osPrinting = app.read(printingServiceProvider);

    if (!cashiers.empty()) {
        // The session is copied into the builder, since the original is still needed if the dialog
        // has to open. The width comes from the print service. The lambda is no coroutine itself,
        // and the function it calls copies its arguments, so a running build doesn't depend on the
        // captures.
        const DocumentBuilder build = [session, font, lang](qint64 widthDots) {
            return buildSessionReportPdf(session, font, lang, widthDots);
        };
        const int accepted = co_await printService->printBuiltPdfToAll(build, cashiers);
        // One printer that accepts is enough: with 1 of 2 the call ends here and no dialog opens.
        if (accepted > 0)
            co_return;
    }
    // The last use of the session, so it is moved. This build is awaited outside any try, which is
    // how its failure gets to the caller.
    const QByteArray pdf = co_await buildSessionReportPdf(std::move(session), font, lang, kDialogDots);
    (void)co_await osPrinting->printWithDialog(pdf, QStringLiteral("Session report"));
}

}  // namespace tillora
