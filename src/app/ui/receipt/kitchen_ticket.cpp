/*
 * Builds one kitchen station's ticket as a stack of blocks on a roll page and returns the PDF
 * bytes. buildKitchenTicketPdf cleans the JSON items, then adds blocks from top to bottom, so the
 * order of its add calls is the order on paper. Small helpers turn an item into its quantity, name
 * and option texts. The two block classes work in two passes: measure lays the texts out and
 * stores their sizes, and paint draws from those stored results, so measure has to run first.
 */
#include "ui/receipt/kitchen_ticket.h"

#include <cmath>

#include <QLocale>
#include <QPainter>

#include "async/clock.h"
#include "ui/receipt/print_text.h"
#include "ui/receipt/print_theme.h"
#include "ui/receipt/roll_page.h"

namespace tillora {

namespace {

const QColor kGrey(0x61, 0x61, 0x61);
const QColor kLightGrey(0x75, 0x75, 0x75);
constexpr double kIndent = 14;

// The ticket's fixed words in its two languages.
struct TicketWords {
    QString addition;
    QString table;
    QString am;
    QString pm;
    QString takeaway;
    QString note;
    QString otherKitchens;

    // Anything but exactly "ar" gets the English words. The braces fill the fields by position, so
    // a field moved or inserted above must be moved in both lists too, or words land in the wrong
    // place without a compile error.
    static TicketWords forLanguage(const QString& lang)
    {
        if (lang == u"ar")
            return {QStringLiteral("إضافة"), QStringLiteral("طاولة"), QStringLiteral("ص"), QStringLiteral("م"),
                    QStringLiteral("سفري"), QStringLiteral("ملاحظة"), QStringLiteral("مطابخ أخرى")};
        return {QStringLiteral("ADDITION"), QStringLiteral("Table"), QStringLiteral("AM"), QStringLiteral("PM"),
                QStringLiteral("TAKEAWAY"), QStringLiteral("Note"), QStringLiteral("Other kitchens")};
    }
};

// A frame round a text: border thickness, corner radius, inner space.
struct TextFrame {
    double border = 0;
    double radius = 0;
    double padX = 0;
    double padY = 0;
    // The least outer width, with border and side padding counted in: lay takes both off before
    // comparing it with the text's own width.
    double minWidth = 0;
};

// A text on its line with a frame drawn round it, as wide as the text
// (or the frame's least width), the text centred inside.
class FramedText {
public:
    // Has to run before width, height or draw, which use what it stores.
    void lay(const PrintText& text, const TextFrame& frame, double maxWidth, const RollLayout& layout)
    {
        frame_ = frame;
        // What the frame takes from the width on both sides together. With a border of 1.3 and
        // padX of 5 that is 2 * 6.3 = 12.6.
        const double chrome = 2 * (frame.border + frame.padX);
        // At least 1, so the text gets a positive width even when the frame alone is wider than
        // the space.
        const double room = std::max(1.0, maxWidth - chrome);
        const Qt::Alignment centre = Qt::AlignHCenter | Qt::AlignAbsolute;
        text_.lay(text, centre, room, layout);
        // Laid again at its own width, so centring inside the frame is exact.
        const double own = std::min(room, std::max(std::ceil(text_.naturalWidth()), frame.minWidth - chrome));
        text_.lay(text, centre, std::max(1.0, own), layout);
        width_ = std::max(1.0, own) + chrome;
        height_ = text_.height() + 2 * (frame.border + frame.padY);
    }
    double width() const { return width_; }
    double height() const { return height_; }
    void draw(QPainter& painter, QPointF topLeft) const
    {
        if (frame_.border > 0) {
            // Pen and brush are put back afterwards, so the frame's settings do not reach what is
            // drawn next.
            painter.save();
            painter.setPen(QPen(Qt::black, frame_.border));
            painter.setBrush(Qt::NoBrush);
            // The painter centres a stroke on its path. Drawing half a border further in, 0.75 for
            // a border of 1.5, keeps the whole stroke inside the measured width and height.
            const double half = frame_.border / 2;
            painter.drawRoundedRect(QRectF(topLeft, QSizeF(width_, height_)).adjusted(half, half, -half, -half),
                                    frame_.radius, frame_.radius);
            painter.restore();
        }
        text_.draw(painter, topLeft + QPointF(frame_.border + frame_.padX, frame_.border + frame_.padY));
    }

private:
    TextFrame frame_;
    LaidText text_;
    double width_ = 0;
    double height_ = 0;
};

// A framed text centred across the page ("** ADDITION **").
class BannerBlock final : public RollBlock {
public:
    BannerBlock(PrintText text, TextFrame frame, double padTop) : text_(std::move(text)), frame_(frame), padTop_(padTop) {}
    double measure(const RollLayout& layout, double width) override
    {
        framed_.lay(text_, frame_, width, layout);
        // The space above belongs to the block's height, and paint moves the frame down by the
        // same amount; the two must agree or the banner runs into the next block.
        return padTop_ + framed_.height();
    }
    void paint(QPainter& painter, const RollLayout&, const QRectF& area) const override
    {
        framed_.draw(painter, QPointF(area.left() + (area.width() - framed_.width()) / 2, area.top() + padTop_));
    }

private:
    PrintText text_;
    TextFrame frame_;
    double padTop_;
    FramedText framed_;
};

// A quantity at the line's start (framed or not), then the name in what
// is left, `gap` after it and `nameTop` below the row's top.
class QuantityRowBlock final : public RollBlock {
public:
    QuantityRowBlock(PrintText quantity, TextFrame frame, double gap, PrintText name, double nameTop)
        : quantity_(std::move(quantity)), frame_(frame), gap_(gap), name_(std::move(name)), nameTop_(nameTop)
    {
    }
    double measure(const RollLayout& layout, double width) override
    {
        // Kept for paint, which ignores the layout it is given and relies on this value.
        rtl_ = layout.direction == Qt::RightToLeft;
        // The quantity may take half the row at most, so a long one still leaves room for the
        // name.
        quantityLaid_.lay(quantity_, frame_, width / 2, layout);
        // In a row 200 wide, a quantity frame of 24 and a gap of 6 leave 170 for the name.
        nameWidth_ = std::max(1.0, width - quantityLaid_.width() - gap_);
        // The side is already chosen from the page's direction; AlignAbsolute stops Qt from
        // mirroring it a second time for right-to-left text.
        const Qt::Alignment start = (rtl_ ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
        nameLaid_.lay(name_, start, nameWidth_, layout);
        // The taller side sets the row's height: a name that wraps to several lines pushes the
        // next row down, and a short one leaves the frame its full height.
        return std::max(quantityLaid_.height(), nameTop_ + nameLaid_.height());
    }
    void paint(QPainter& painter, const RollLayout&, const QRectF& area) const override
    {
        const double quantityLeft = rtl_ ? area.right() - quantityLaid_.width() : area.left();
        // Right to left, the name's area starts at the left edge. Its width was measured without
        // the gap, so it ends that far short of the quantity on the right.
        const double nameLeft = rtl_ ? area.left() : area.left() + quantityLaid_.width() + gap_;
        quantityLaid_.draw(painter, QPointF(quantityLeft, area.top()));
        nameLaid_.draw(painter, QPointF(nameLeft, area.top() + nameTop_));
    }

private:
    PrintText quantity_;
    TextFrame frame_;
    double gap_;
    PrintText name_;
    double nameTop_;
    FramedText quantityLaid_;
    LaidText nameLaid_;
    double nameWidth_ = 0;
    bool rtl_ = false;
};

// Wraps a text in a single span. Callers pass a left-to-right direction for order numbers, times
// and quantities, whose characters must keep their order on an Arabic page.
PrintText plain(QString text, double size, bool strong = false, QColor color = Qt::black,
                std::optional<Qt::LayoutDirection> direction = std::nullopt)
{
    return PrintText{{PrintSpan{std::move(text), size, strong, color}}, direction, 0};
}

// A text 14 pt in from the page's left edge.
RollBlockPtr indentedText(PrintText text)
{
    return columnsBlock({RollColumn{kIndent, {}}, RollColumn{0, {textBlock(std::move(text))}}});
}

QString itemName(const Json& item, const QString& lang)
{
    return printedName(jsonMember(jsonMember(item, "item"), "name"), lang);
}

}  // namespace

QString kitchenTicketStamp(const QDateTime& time, const QString& am, const QString& pm)
{
    const QDateTime local = time.toLocalTime();
    const int hour = local.time().hour();
    // Hours 0 and 12 both show as 12, told apart by the am or pm word; 13 becomes 1 and 21 becomes
    // 9.
    const int clockHour = hour % 12 == 0 ? 12 : hour % 12;
    return local.date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("  ") + QString::number(clockHour) +
           u':' + QStringLiteral("%1").arg(local.time().minute(), 2, 10, QLatin1Char('0')) + u' ' +
           (hour >= 12 ? pm : am);
}

QStringList optionLines(const Json& item)
{
    QStringList lines;
    const Json& options = jsonMember(item, "options");
    if (!options.is_object())
        return lines;
    // The group's key is not printed, and the lines follow the order in which the map is walked. A
    // group named "Sauce" with the labels "Garlic", "" and "Chili" gives "Sauce: Garlic, Chili".
    for (const auto& [key, group] : options.items()) {
        if (!group.is_object())
            continue;
        const Json& name = jsonMember(group, "name");
        const QString groupName = name.is_null() ? QString() : jsonText(name);
        QStringList labels;
        const Json& values = jsonMember(group, "values");
        if (values.is_array()) {
            for (const Json& value : values) {
                const Json& label = jsonMember(value, "label");
                const QString text = label.is_null() ? QString() : jsonText(label);
                if (!text.isEmpty())
                    labels << text;
            }
        }
        if (labels.isEmpty())
            continue;
        lines << (groupName.isEmpty() ? labels.join(QStringLiteral(", "))
                                      : groupName + QStringLiteral(": ") + labels.join(QStringLiteral(", ")));
    }
    return lines;
}

QString kitchenQuantityText(const Json& item)
{
    const Json& qty = jsonMember(item, "qty");
    if (qty.is_null())
        return QStringLiteral("1");
    // Whole JSON numbers go to text without passing through a double, which would lose digits in
    // very large ones.
    if (qty.is_number_integer())
        return jsonText(qty);
    if (!qty.is_number_float())
        return jsonText(qty);
    const double value = qty.get<double>();
    // A float without a fraction prints like a whole number: 2.0 gives "2", while 2.5 falls
    // through to the line below. The finite and size tests come first in importance: converting
    // NaN or a value beyond qint64 to an integer is undefined.
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return QString::number(static_cast<qint64>(value));
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

// The arguments are taken by value so that the coroutine's frame owns them, whatever happens to
// the caller's variables.
QCoro::Task<QByteArray> buildKitchenTicketPdf(Json items, QString lang, QString orderTypeLabel, QString orderRef,
                                              QString stationName, qint64 widthDots, KitchenTicketOptions options)
{
    const TicketWords words = TicketWords::forLanguage(lang);
    const double scale = options.textScale;
    const auto ltr = std::optional(Qt::LeftToRight);
    // Cloud texts carry direction marks around numbers; a stray one
    // reorders a printed line.
    items = deepSan(items);
    // This cleaning covers the two item lists. The separate strings, such as the station name and
    // order number, go through san where they are printed.
    const Json otherItems = deepSan(options.otherItems);

    // With options.bold the theme makes all its text bold, so the `strong` flags below then add no
    // further weight. The last argument leaves italics off.
    RollPage page(widthDots, printTheme(options.font, options.bold, false),
                  lang == u"ar" ? Qt::RightToLeft : Qt::LeftToRight);

    page.add(textBlock(san(stationName).toUpper(), 13 * scale, PrintAlign::center, true));
    if (options.addition) {
        page.add(std::make_shared<BannerBlock>(plain(QStringLiteral("** ") + words.addition + QStringLiteral(" **"),
                                                     15 * scale, true),
                                               TextFrame{1.5, 4, 10, 2, 0}, 3));
    }
    const bool numbered = options.orderNo && !options.orderNo->isEmpty();
    if (numbered) {
        // Cleaned before padding, so an invisible mark does not count as one of the two
        // characters: "7" prints as "#07", and "123" stays "#123".
        page.add(textBlock(plain(u'#' + san(*options.orderNo).rightJustified(2, u'0'), 24 * scale, true, Qt::black, ltr),
                           PrintAlign::center));
    }
    // Small under a large order number, bigger when it is the ticket's main identification. Unlike
    // the texts around it, it does not follow the text scale.
    page.add(textBlock(san(orderRef), numbered ? 8 : 11, PrintAlign::center, false, kGrey));
    // Collected first and joined later, so a missing order type or table leaves no stray
    // separator, and with neither the line is left out.
    QStringList kind;
    if (!orderTypeLabel.isEmpty())
        kind << san(orderTypeLabel);
    if (options.table && !options.table->isEmpty())
        kind << words.table + u' ' + san(*options.table);
    if (!kind.isEmpty())
        page.add(textBlock(kind.join(QStringLiteral(" · ")), 11 * scale, PrintAlign::center, true));
    page.add(textBlock(plain(kitchenTicketStamp(Clock::current().now(), words.am, words.pm), 10 * scale, false,
                             Qt::black, ltr),
                       PrintAlign::center));
    page.add(ruleBlock(1.5, 16));

    for (const Json& item : items) {
        // The least frame width of 24 gives short quantities the same box, so the names beside
        // them start in one column. The name sits 1 lower to line up with text inside the frame.
        page.add(std::make_shared<QuantityRowBlock>(plain(kitchenQuantityText(item), 14 * scale, true, Qt::black, ltr),
                                                    TextFrame{1.3, 3, 5, 1, 24}, 6,
                                                    plain(itemName(item, lang), 14 * scale, true), 1));
        for (const QString& line : optionLines(item))
            page.add(indentedText(plain(QStringLiteral("• ") + line, 10 * scale)));
        // Needs a JSON boolean that is true; a number 1 or the text "true" prints no mark.
        if (const Json& takeaway = jsonMember(item, "is_takeaway"); takeaway.is_boolean() && takeaway.get<bool>())
            page.add(indentedText(plain(QStringLiteral("** ") + words.takeaway + QStringLiteral(" **"), 11 * scale, true)));
        if (const Json& note = jsonMember(item, "note"); note.is_string()) {
            // A note of blanks alone is trimmed to nothing and adds no line.
            const QString trimmed = fromUtf8(note.get<std::string>()).trimmed();
            if (!trimmed.isEmpty())
                page.add(indentedText(plain(words.note + QStringLiteral(": ") + trimmed, 10 * scale, true)));
        }
        page.add(spaceBlock(4));
    }

    // An empty list drops the whole section, its rule and heading included.
    if (otherItems.is_array() && !otherItems.empty()) {
        page.add(ruleBlock(1, 16));
        page.add(textBlock(words.otherKitchens, 10 * scale, PrintAlign::start, true, kGrey));
        bool first = true;
        for (const Json& item : otherItems) {
            // The space goes between rows, so the first one stays close to the heading.
            if (!first)
                page.add(spaceBlock(1));
            first = false;
            // An empty frame has no border and no padding: no rectangle is drawn and the quantity
            // is as wide as its text.
            page.add(std::make_shared<QuantityRowBlock>(plain(kitchenQuantityText(item), 9.5 * scale, false, kGrey, ltr),
                                                        TextFrame{}, 5, plain(itemName(item, lang), 9.5 * scale, false, kGrey),
                                                        0));
        }
    }

    page.add(ruleBlock(1, 16));
    page.add(spaceBlock(3));
    page.add(textBlock(plain(QStringLiteral("Powered by Corvath"), 7 * scale, false, kLightGrey, ltr), PrintAlign::center));
    co_return page.toPdf(QStringLiteral("Kitchen ticket"));
}

}  // namespace tillora
