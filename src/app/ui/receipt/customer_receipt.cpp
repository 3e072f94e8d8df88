/*
 * Turns an order's JSON into the PDF of a till-roll receipt or tax invoice, in Arabic or in the
 * default English. Control runs in two stages: readContent first copies each printed value out of
 * the order into a flat ReceiptContent, throwing ReceiptOrderError on wrong shapes, and
 * buildReceiptPdf then adds blocks to a RollPage from top to bottom and ends with the PDF bytes.
 * ReceiptWriter wraps the page for the repeated kinds of line, while PairBlock, ItemsTableBlock
 * and QrBlock cover layouts particular to the receipt. PairBlock and ItemsTableBlock keep what
 * measure() works out for paint() to use, so measuring has to come before painting. Sizes given
 * through the text scale grow with it, but column widths, cell padding and the QR side do not.
 */
#include "ui/receipt/customer_receipt.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QUrl>

#include "qr/qr_code.h"
#include "ui/receipt/print_text.h"
#include "ui/receipt/print_theme.h"
#include "ui/receipt/receipt_logo.h"
#include "ui/receipt/roll_page.h"

namespace tillora {

namespace {

const QColor kGrey(0x61, 0x61, 0x61);
const QColor kDarkGrey(0x42, 0x42, 0x42);
const QColor kLightGrey(0x75, 0x75, 0x75);
const QColor kCellBorder(0x9E, 0x9E, 0x9E);
const QColor kHeaderFill(0xE0, 0xE0, 0xE0);

// Fixed in points whatever the text scale.
constexpr double kMetaColumnGap = 8;
// The side columns lose kCellPadX on both sides, so the quantity text has 24 - 8 = 16 points
// before it wraps and the total 56 - 8 = 48, even when a larger text scale makes the letters
// wider.
constexpr double kQuantityColumn = 24;
constexpr double kTotalColumn = 56;
constexpr double kCellPadX = 4;
constexpr double kCellBorderWidth = 0.5;
constexpr double kQrSide = 90;

// ---- Reading the order map ------------------------------------------------

// A key's value; a missing key and null alike are nothing.
const Json* present(const Json& object, const char* key)
{
    // The pointer leads into the order's own tree, so it holds only while that tree is alive and
    // unchanged. Callers use the null result to choose a fallback key.
    const Json& value = jsonMember(object, key);
    return value.is_null() ? nullptr : &value;
}

QString textOf(const Json& object, const char* key)
{
    return jsonText(jsonMember(object, key));
}

QString nameOf(const Json& order, const char* key)
{
    // Reads two levels down: {"type": {"name": "Dine in"}} with key "type" gives "Dine in".
    return textOf(jsonMember(order, key), "name");
}

std::string indexed(std::size_t index)
{
    // Messages count from one, so index 0 reads as "1".
    return std::to_string(index + 1);
}

// The order's list of objects under `key`, empty when missing; anything
// else fails.
const Json& objectList(const Json& order, const char* key)
{
    // Static because the function returns a reference: a local empty list would be gone by the
    // time the caller iterates it.
    static const Json empty = Json::array();
    const Json* value = present(order, key);
    if (!value)
        return empty;
    const std::string name = std::string("\"") + key + '"';
    if (!value->is_array())
        throw ReceiptOrderError("The order's " + name + " is not a list");
    // Checking all elements here lets the callers read members of each entry without testing its
    // type again, and the message can still name the position that failed.
    for (std::size_t index = 0; index < value->size(); ++index) {
        if (!(*value)[index].is_object())
            throw ReceiptOrderError("Element " + indexed(index) + " of the order's " + name + " is not an object");
    }
    return *value;
}

// The text of a money value: an object's "original" "formatted" (when
// "original" is an object) or its own "formatted"; a plain value's text.
QString moneyText(const Json& value)
{
    if (value.is_object()) {
        // "original" wins whenever it is an object, even if the outer value has a "formatted" of
        // its own.
        const Json& original = jsonMember(value, "original");
        return textOf(original.is_object() ? original : value, "formatted");
    }
    return jsonText(value);
}

// The number part of a money text, "-" in front when a minus sign stands
// before it (a refund must not read as a payment); the whole text when it
// holds no number.
QString amountOf(const QString& money)
{
    const QRegularExpressionMatch match = amountPattern().match(money);
    if (!match.hasMatch())
        return money;
    const QString number = match.captured().trimmed();
    // The sign may be parted from the digits by a currency. In "-SAR 12.50" with "12.50" matched,
    // the text before is "-SAR ", so the result is "-12.50". U+2212, the typographic minus, is
    // looked for too and comes out as a plain hyphen.
    const QStringView before = QStringView(money).left(match.capturedStart());
    const bool negative = before.contains(u'-') || before.contains(QChar(0x2212));
    return negative ? u'-' + number : number;
}

// The number part without its sign, for rows that print their own.
QString unsignedAmountOf(const QString& money)
{
    const QString amount = amountOf(money);
    // Works on amountOf's result, where a sign found before the number has been moved to the
    // front: "-SAR 5.00" becomes "-5.00" and then "5.00".
    return amount.startsWith(u'-') ? amount.mid(1) : amount;
}

// One product as printed, with its texts already chosen and formatted; itemsTable makes one table
// row of it.
struct ReceiptLine {
    QString quantity;
    QString name;
    // Options, the takeaway mark and the note, in that order; each is put in parentheses after the
    // name.
    QStringList details;
    // The small grey line under the name, holding quantity by unit price and, on a tax invoice,
    // the tax. Empty means no such line is laid out.
    QString second;
    QString total;
};

// A label and its ready text, used alike for charges, taxes and payments.
struct TotalsRow {
    QString label;
    QString value;
};

// Everything the receipt prints, read and checked before anything is laid
// out, so a wrong value fails the whole document.
struct ReceiptContent {
    // This and taxInvoice must be set before any product is read, because readLine consults both:
    // tr() for the takeaway word and taxInvoice for the tax part.
    bool arabic = false;
    bool taxInvoice = false;
    QString branchName;
    QString sellerTitle;
    QString sellerEmail;
    QString sellerVat;
    QString sellerCr;
    QString sellerAddress;
    QString sellerPhone;
    QString customerName;
    QString customerPhone;
    QString customerAddress;
    QString invoiceNumber;
    QString orderNumber;
    QString reference;
    QString date;
    QString time;
    QString typeName;
    QString cashier;
    QString floor;
    QString zone;
    QString table;
    QString waiter;
    std::vector<ReceiptLine> lines;
    QString subtotal;
    std::vector<TotalsRow> charges;
    std::vector<TotalsRow> taxes;
    // Unset means no discount row at all; a set value is printed even if the amount behind its "-
    // " turned out empty.
    std::optional<QString> discount;
    // The full money text with its currency, unlike the other amounts here, which are cut down to
    // the number.
    QString total;
    std::vector<TotalsRow> payments;
    QString qrContent;
    bool offline = false;

    // Fixed words pass through here so that one flag decides the language of them all; any
    // language other than Arabic gets the English text.
    QString tr(const char16_t* en, const char16_t* ar) const { return QString::fromUtf16(arabic ? ar : en); }
};

QString optionText(const Json& option, std::size_t optionIndex, std::size_t productIndex, const QString& lang)
{
    // Collects one label for each chosen value, taking "label" first and the entry's "value" when
    // there is none. Entries that are not objects are skipped, but a "values" that is not a list
    // fails the document.
    QStringList labels;
    if (const Json* values = present(option, "values")) {
        if (!values->is_array())
            throw ReceiptOrderError("The \"values\" of option " + indexed(optionIndex) + " of product " +
                                    indexed(productIndex) + " are not a list");
        for (const Json& value : *values) {
            if (!value.is_object())
                continue;
            const Json* label = present(value, "label");
            const QString text = printedName(label ? *label : jsonMember(value, "value"), lang);
            if (!text.isEmpty())
                labels << text;
        }
    }
    // The option's own "value" is read only when no label came out, which covers options without
    // "values" as well as those whose values are all blank.
    if (!labels.isEmpty())
        return labels.join(QStringLiteral("، "));
    return printedName(jsonMember(option, "value"), lang);
}

ReceiptLine readLine(const Json& product, std::size_t index, const ReceiptContent& content, const QString& lang)
{
    ReceiptLine line;
    // "quantity" wins over "qty"; the second key is read only when the first is missing or null.
    const Json* quantity = present(product, "quantity");
    line.quantity = jsonText(quantity ? *quantity : jsonMember(product, "qty"));
    // An empty name counts as none: the product's own name stands in.
    line.name = printedName(jsonMember(product, "name"), lang);
    if (line.name.isEmpty())
        line.name = printedName(jsonMember(jsonMember(product, "product"), "name"), lang);

    // Options come as an object of option groups or as a list of them.
    std::vector<const Json*> options;
    // items() walks objects and lists the same way. Only object entries are kept, as pointers into
    // the product, so the option number in an error counts the kept entries: for [null, {...}] the
    // object is option 1.
    if (const Json& given = jsonMember(product, "options"); given.is_object() || given.is_array()) {
        for (const auto& entry : given.items()) {
            if (entry.value().is_object())
                options.push_back(&entry.value());
        }
    }
    for (std::size_t option = 0; option < options.size(); ++option) {
        const QString text = optionText(*options[option], option, index, lang);
        if (!text.isEmpty())
            line.details << text;
    }
    // Only a real boolean true counts; a text "true" or a number 1 adds no mark.
    if (const Json& takeaway = jsonMember(product, "is_takeaway"); takeaway.is_boolean() && takeaway.get<bool>())
        line.details << content.tr(u"Takeaway", u"سفري");
    if (const Json* note = present(product, "note")) {
        if (!note->is_string())
            throw ReceiptOrderError("The \"note\" of product " + indexed(index) + " is not a text");
        if (const QString trimmed = fromUtf8(note->get<std::string>()).trimmed(); !trimmed.isEmpty())
            line.details << trimmed;
    }

    const Json& taxTotal = jsonMember(product, "tax_total");
    // The amount inside "original" is preferred, matching moneyText, which prints the "original"
    // text when there is one. The check below runs on plain receipts too, although the tax is
    // printed only on tax invoices.
    const Json* taxAmount = present(jsonMember(taxTotal, "original"), "amount");
    if (!taxAmount)
        taxAmount = present(taxTotal, "amount");
    if (taxAmount && !taxAmount->is_number())
        throw ReceiptOrderError("The tax amount of product " + indexed(index) + " is not a number");

    // Built from the parts that exist, so a missing one leaves no stray separator. Quantity 2,
    // unit price "SAR 12.50" and tax "SAR 3.75" give "2 × 12.50  ·  +3.75" on a tax invoice and "2
    // × 12.50" otherwise.
    QStringList second;
    const QString unitPrice = amountOf(moneyText(jsonMember(product, "unit_price")));
    if (!line.quantity.isEmpty() && !unitPrice.isEmpty())
        second << line.quantity + QStringLiteral(" × ") + unitPrice;
    // The numeric amount only decides whether tax is shown; what is printed comes from the
    // formatted text. Zero or negative tax is left out.
    if (content.taxInvoice && taxAmount && taxAmount->get<double>() > 0)
        second << u'+' + amountOf(moneyText(taxTotal));
    line.second = second.join(QStringLiteral("  ·  "));
    line.total = amountOf(moneyText(jsonMember(product, "total")));
    return line;
}

// Serves charges and taxes. With totalFallback, used for taxes, an entry without "amount" is read
// from its "total"; an entry with neither still gives a row, with an empty value.
std::vector<TotalsRow> readTotals(const Json& order, const char* key, const QString& defaultName, bool totalFallback)
{
    std::vector<TotalsRow> rows;
    for (const Json& entry : objectList(order, key)) {
        QString label = textOf(entry, "name");
        if (label.isEmpty())
            label = defaultName;
        const Json* amount = present(entry, "amount");
        if (!amount && totalFallback)
            amount = present(entry, "total");
        rows.push_back({label, amountOf(amount ? moneyText(*amount) : QString())});
    }
    return rows;
}

// Reads the whole order in one pass and throws ReceiptOrderError before any block exists. The
// result holds its own texts and no references into the order.
ReceiptContent readContent(const Json& order, const ReceiptDesign& design, const QString& lang,
                           const QString& trackBaseUrl)
{
    ReceiptContent content;
    // These two flags come first because readLine and tr() depend on them further down.
    content.arabic = lang == u"ar";
    content.taxInvoice = design.taxInvoice;

    const Json* branchName = present(jsonMember(order, "branch"), "name");
    content.branchName = branchName ? jsonText(*branchName) : QStringLiteral("Corvath");
    const Json& seller = jsonMember(order, "seller");
    const auto sellerText = [&seller](const char* key) { return textOf(seller, key).trimmed(); };
    // The title falls back from legal name to name to branch name. Testing after trimming makes a
    // value of blanks count as missing.
    content.sellerTitle = sellerText("legal_name");
    if (content.sellerTitle.isEmpty())
        content.sellerTitle = sellerText("name");
    if (content.sellerTitle.isEmpty())
        content.sellerTitle = content.branchName;
    content.sellerEmail = sellerText("email");
    content.sellerPhone = sellerText("phone");
    content.sellerVat = sellerText("vat_tin");
    content.sellerCr = sellerText("cr_number");
    QStringList address;
    // Empty parts are passed over, so an address without a state reads "line, city, country" with
    // no doubled comma.
    for (const char* key : {"address_line1", "city", "state", "country_code"}) {
        if (const QString part = sellerText(key); !part.isEmpty())
            address << part;
    }
    content.sellerAddress = address.join(QStringLiteral(", "));

    const Json& customer = jsonMember(order, "customer");
    content.customerName = textOf(customer, "name").trimmed();
    content.customerPhone = textOf(customer, "phone").trimmed();
    const Json* customerAddress = present(customer, "address_line1");
    content.customerAddress = jsonText(customerAddress ? *customerAddress : jsonMember(customer, "address")).trimmed();

    const Json& invoices = objectList(order, "invoices");
    static const Json noInvoice;
    // Only the first invoice is used. With none, the null value stands in, so the later reads of
    // "invoice_number" and "pdf_url" need no separate case.
    const Json& invoice = invoices.empty() ? noInvoice : invoices.front();
    content.invoiceNumber = textOf(invoice, "invoice_number").trimmed();

    content.orderNumber = textOf(order, "order_number");
    content.reference = textOf(order, "reference_no");
    // Split at every single blank: the date, then the rest as the time.
    const QStringList stamp = textOf(order, "created_at").split(u' ');
    // front() is valid even when the date is missing, since splitting an empty text still gives
    // one empty piece. "A B C" yields date "A" and time "B C".
    content.date = stamp.front();
    if (stamp.size() >= 2)
        content.time = stamp.mid(1).join(u' ');
    content.typeName = nameOf(order, "type");
    content.cashier = nameOf(order, "cashier");
    content.floor = nameOf(order, "floor");
    content.zone = nameOf(order, "zone");
    content.table = nameOf(order, "table");
    content.waiter = nameOf(order, "waiter");

    const Json& products = objectList(order, "products");
    for (std::size_t index = 0; index < products.size(); ++index)
        content.lines.push_back(readLine(products[index], index, content, lang));

    content.subtotal = amountOf(moneyText(jsonMember(order, "subtotal")));
    content.charges = readTotals(order, "charges", content.tr(u"Charge", u"رسوم"), false);
    content.taxes = readTotals(order, "taxes", content.tr(u"Tax", u"ضريبة"), true);
    if (const Json* discount = present(order, "discount")) {
        if (!discount->is_object())
            throw ReceiptOrderError("The order's \"discount\" is not an object");
        // An empty object counts as no discount. The sign is printed by this row, so the amount's
        // own is taken off first: "-5.00" gives "- 5.00", not "- -5.00".
        if (!discount->empty())
            content.discount = QStringLiteral("- ") + unsignedAmountOf(moneyText(jsonMember(*discount, "value")));
    }
    content.total = moneyText(jsonMember(order, "total"));
    const Json& payments = objectList(order, "payments");
    for (const Json& payment : payments) {
        const Json& method = jsonMember(payment, "method");
        // The method may be an object with a "name" or a plain value; an empty result from either
        // becomes the general word for paid.
        QString label = method.is_object() ? textOf(method, "name") : jsonText(method);
        if (label.isEmpty())
            label = content.tr(u"Paid", u"مدفوع");
        content.payments.push_back({label, amountOf(moneyText(jsonMember(payment, "amount")))});
    }

    const QString uuid = textOf(order, "uuid").trimmed();
    // The tracking link needs both the uuid and a base address. Failing that, the first invoice's
    // "pdf_url" is used, then the reference; if all are empty, no code is drawn. Percent encoding
    // turns "a/b" into "a%2Fb", which keeps the uuid from adding path levels.
    if (!uuid.isEmpty() && !trackBaseUrl.isEmpty()) {
        // The uuid is the cloud's: it stays one path segment whatever it holds.
        content.qrContent = trackBaseUrl + QStringLiteral("/track/") + QString::fromLatin1(QUrl::toPercentEncoding(uuid));
    } else {
        content.qrContent = textOf(invoice, "pdf_url");
        if (content.qrContent.isEmpty())
            content.qrContent = content.reference;
    }
    content.qrContent = content.qrContent.trimmed();
    const Json& offline = jsonMember(order, "offline");
    content.offline = offline.is_boolean() && offline.get<bool>();
    return content;
}

// ---- Blocks of the receipt's own ------------------------------------------

Qt::Alignment startSide(Qt::LayoutDirection direction)
{
    // AlignAbsolute matters: without it Qt swaps left and right for right-to-left text, and the
    // side chosen here would be mirrored a second time.
    return (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute;
}

// A label and a value side by side, `gap` apart, the label first in the
// page's direction; the value keeps its own direction (a phone number or a
// date stays left to right on an Arabic line) and wraps beside the label.
// Centred, the pair stands in the middle of the line; else at its start.
class PairBlock final : public RollBlock {
public:
    PairBlock(PrintText label, PrintText value, double gap, bool centred, double padY)
        : label_(std::move(label)), value_(std::move(value)), gap_(gap), centred_(centred), padY_(padY)
    {
    }
    double measure(const RollLayout& layout, double width) override
    {
        // The direction is remembered because paint() decides the order of the two texts from it.
        rtl_ = layout.direction == Qt::RightToLeft;
        const Qt::Alignment towardLabel = startSide(layout.direction);
        // Each text is laid twice: once in all the room it may have, to learn its natural width,
        // then in the width it is given, so that its alignment works within that box. At width 200
        // with gap 4, a label 40.3 wide gets 41 and leaves 155 for the value; a centred value 60.2
        // wide then takes 61.
        labelLaid_.lay(label_, towardLabel, width, layout);
        labelWidth_ = std::min(width, std::ceil(labelLaid_.naturalWidth()));
        labelLaid_.lay(label_, towardLabel, std::max(1.0, labelWidth_), layout);
        // Kept at one point or more, so a label that fills the line never hands the layout a zero
        // or negative width.
        const double room = std::max(1.0, width - labelWidth_ - gap_);
        valueLaid_.lay(value_, towardLabel, room, layout);
        // Centring needs the value's real width. A pair at the start takes all the remaining room
        // instead, so a long value wraps there.
        valueWidth_ = centred_ ? std::min(room, std::ceil(valueLaid_.naturalWidth())) : room;
        valueLaid_.lay(value_, towardLabel, std::max(1.0, valueWidth_), layout);
        return padY_ + std::max(labelLaid_.height(), valueLaid_.height()) + padY_;
    }
    void paint(QPainter& painter, const RollLayout&, const QRectF& area) const override
    {
        const double used = labelWidth_ + gap_ + valueWidth_;
        // With widths 41 and 61 and gap 4 the pair uses 106, so in an area of 200 a centred pair
        // begins 47 from the left. Uncentred, it lies against the right edge on a right-to-left
        // page and the left edge otherwise.
        const double left = centred_ ? area.left() + (area.width() - used) / 2 : rtl_ ? area.right() - used : area.left();
        const double top = area.top() + padY_;
        // On a right-to-left page the value is drawn first from the left and the label after it,
        // which puts the label where reading starts.
        labelLaid_.draw(painter, QPointF(rtl_ ? left + valueWidth_ + gap_ : left, top));
        valueLaid_.draw(painter, QPointF(rtl_ ? left : left + labelWidth_ + gap_, top));
    }

private:
    PrintText label_;
    PrintText value_;
    double gap_;
    bool centred_;
    double padY_;
    LaidText labelLaid_;
    LaidText valueLaid_;
    double labelWidth_ = 0;
    double valueWidth_ = 0;
    bool rtl_ = false;
};

// One cell of the items table: paragraphs stacked, each aligned on its own.
struct TableCell {
    struct Paragraph {
        PrintText text;
        PrintAlign align = PrintAlign::start;
    };
    std::vector<Paragraph> paragraphs;
};

// The items table: bordered cells in fixed and flexible columns (left to
// right as given), the first row filled as the header.
class ItemsTableBlock final : public RollBlock {
public:
    // A width above zero is fixed and zero marks the flexible column. No row may have more cells
    // than there are widths, since measure() looks up a width for every cell.
    ItemsTableBlock(std::vector<double> widths, std::vector<std::vector<TableCell>> rows, double padY)
        : widths_(std::move(widths)), rows_(std::move(rows)), padY_(padY)
    {
    }
    double measure(const RollLayout& layout, double width) override
    {
        double fixed = 0;
        for (double column : widths_)
            fixed += std::max(0.0, column);
        // A flexible column gets the whole remainder, not a share of it, so the columns add up to
        // the table's width only with a single flexible one: 200 - 24 - 56 leaves 120.
        const double flexible = std::max(1.0, width - fixed);
        // Earlier results are cleared first, so measuring again, perhaps at another width,
        // replaces the layout instead of adding to it.
        columnWidths_.clear();
        for (double column : widths_)
            columnWidths_.push_back(column > 0 ? column : flexible);
        laid_.clear();
        rowHeights_.clear();
        double height = 0;
        for (const auto& row : rows_) {
            std::vector<std::vector<LaidText>> cells;
            double tallest = 0;
            for (std::size_t c = 0; c < row.size(); ++c) {
                std::vector<LaidText> paragraphs;
                double cellHeight = 0;
                const double inner = std::max(1.0, columnWidths_[c] - 2 * kCellPadX);
                for (const auto& paragraph : row[c].paragraphs) {
                    LaidText laid;
                    laid.lay(paragraph.text, alignmentOf(paragraph.align, layout.direction), inner, layout);
                    cellHeight += laid.height();
                    paragraphs.push_back(std::move(laid));
                }
                // The cell with the tallest stack of paragraphs sets the height for its whole row;
                // shorter cells keep their text at the top.
                tallest = std::max(tallest, cellHeight);
                cells.push_back(std::move(paragraphs));
            }
            rowHeights_.push_back(tallest + 2 * padY_);
            height += rowHeights_.back();
            laid_.push_back(std::move(cells));
        }
        return height;
    }
    void paint(QPainter& painter, const RollLayout&, const QRectF& area) const override
    {
        double top = area.top();
        for (std::size_t r = 0; r < laid_.size(); ++r) {
            // The fill goes down before the header's texts, which it would otherwise cover.
            if (r == 0)
                painter.fillRect(QRectF(area.left(), top, area.width(), rowHeights_[r]), kHeaderFill);
            double left = area.left();
            for (std::size_t c = 0; c < laid_[r].size(); ++c) {
                double y = top + padY_;
                for (const auto& paragraph : laid_[r][c]) {
                    paragraph.draw(painter, QPointF(left + kCellPadX, y));
                    y += paragraph.height();
                }
                left += columnWidths_[c];
            }
            top += rowHeights_[r];
        }
        // The grid over the cells: round the table and between every row
        // and column.
        painter.save();
        painter.setPen(QPen(kCellBorder, kCellBorderWidth));
        painter.setBrush(Qt::NoBrush);
        // A pen draws half its width on each side of the line, so moving the frame in by 0.25
        // keeps the 0.5 stroke inside the block's area.
        const double half = kCellBorderWidth / 2;
        const QRectF frame = QRectF(area.left(), area.top(), area.width(), top - area.top()).adjusted(half, half, -half, -half);
        painter.drawRect(frame);
        double y = area.top();
        // Stops before the last row, whose lower edge is the frame. Writing r + 1 < size() also
        // holds for an empty table, where size() - 1 would wrap round to a huge unsigned number.
        for (std::size_t r = 0; r + 1 < rowHeights_.size(); ++r) {
            y += rowHeights_[r];
            painter.drawLine(QPointF(frame.left(), y), QPointF(frame.right(), y));
        }
        double x = area.left();
        for (std::size_t c = 0; c + 1 < columnWidths_.size(); ++c) {
            x += columnWidths_[c];
            painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.bottom()));
        }
        painter.restore();
    }

private:
    // A header or number cell is right-aligned on either page; the item
    // cell starts where the page's text starts.
    static Qt::Alignment alignmentOf(PrintAlign align, Qt::LayoutDirection direction)
    {
        switch (align) {
        case PrintAlign::center:
            return Qt::AlignHCenter | Qt::AlignAbsolute;
        case PrintAlign::end:
            return Qt::AlignRight | Qt::AlignAbsolute;
        case PrintAlign::start:
            break;
        }
        return startSide(direction);
    }

    std::vector<double> widths_;
    std::vector<std::vector<TableCell>> rows_;
    double padY_;
    std::vector<double> columnWidths_;
    std::vector<double> rowHeights_;
    std::vector<std::vector<std::vector<LaidText>>> laid_;
};

// A QR symbol `side` points square, centred, black on the paper.
class QrBlock final : public RollBlock {
public:
    QrBlock(QrSymbol symbol, double side) : symbol_(std::move(symbol)), side_(side) {}
    double measure(const RollLayout&, double) override { return side_; }
    void paint(QPainter& painter, const RollLayout&, const QRectF& area) const override
    {
        // The side is fixed, so a symbol with more modules gets smaller ones: 25 across gives 90 /
        // 25 = 3.6 points each. The width has to be above zero.
        const double module = side_ / symbol_.width;
        const double left = area.left() + (area.width() - side_) / 2;
        painter.save();
        // Edges left sharp: a soft edge between two dark modules prints as a seam.
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (int row = 0; row < symbol_.width; ++row) {
            int column = 0;
            while (column < symbol_.width) {
                if (!symbol_.isDark(row, column)) {
                    ++column;
                    continue;
                }
                // Neighbouring dark modules in a row are joined into one rectangle, which leaves
                // no edges between them: columns 0 to 6 at 3.6 points become one bar 25.2 wide.
                const int first = column;
                while (column < symbol_.width && symbol_.isDark(row, column))
                    ++column;
                painter.fillRect(QRectF(left + first * module, area.top() + row * module, (column - first) * module,
                                        module),
                                 Qt::black);
            }
        }
        painter.restore();
    }

private:
    QrSymbol symbol_;
    double side_;
};

// ---- The document ----------------------------------------------------------

class ReceiptWriter {
public:
    // Holds the page by reference, so the page has to outlive the writer. Each call appends, which
    // makes the order of calls the order on paper.
    ReceiptWriter(RollPage& page, double scale) : page_(page), s_(scale) {}

    // Sizes passed to the methods here are unscaled and multiplied once on the way in. metaField
    // is the exception: it is static, has no scale, and expects sizes already scaled.
    double fs(double size) const { return size * s_; }
    void space(double height) { page_.add(spaceBlock(height * s_)); }
    void thinRule() { page_.add(ruleBlock(1, 1)); }
    void ruleWithSpace() { page_.add(ruleBlock(1, 16)); }

    void centred(const QString& text, double size, bool strong = false, QColor color = Qt::black, bool ltr = false,
                 double letterSpacing = 0)
    {
        // Callers can pass optional texts without testing them, as an empty one adds no block and
        // takes up no height.
        if (text.isEmpty())
            return;
        page_.add(textBlock(PrintText{{PrintSpan{text, fs(size), strong, color}},
                                      ltr ? std::optional(Qt::LeftToRight) : std::nullopt, letterSpacing},
                            PrintAlign::center));
    }
    void heading(const QString& text) { page_.add(textBlock(text, fs(9), PrintAlign::start, true)); }
    void partyRow(const QString& label, const QString& value)
    {
        if (value.isEmpty())
            return;
        // The value is forced left to right so that a phone or registration number keeps its order
        // on an Arabic page; the label's direction is left open.
        page_.add(rowBlock(PrintText{{PrintSpan{label, fs(8), false, kDarkGrey}}, std::nullopt, 0},
                           PrintText{{PrintSpan{value, fs(8), false, kDarkGrey}}, Qt::LeftToRight, 0}, 0.5 * s_,
                           0.5 * s_));
    }
    void partyLine(const QString& text)
    {
        if (!text.isEmpty())
            page_.add(textBlock(text, fs(8), PrintAlign::start, false, kDarkGrey));
    }
    // A totals row: label at the start, value at the end.
    void row(const QString& label, const QString& value, bool strong = false, double size = 9,
             Qt::LayoutDirection valueDirection = Qt::LeftToRight)
    {
        // Unlike partyRow, this prints the row even when the value is empty, so a missing subtotal
        // still shows its label.
        page_.add(rowBlock(PrintText{{PrintSpan{label, fs(size), strong}}, std::nullopt, 0},
                           PrintText{{PrintSpan{value, fs(size), strong}}, valueDirection, 0}, s_, s_));
    }
    // "Label: value"; nothing when the value is empty. A left-to-right
    // value is a piece of its own beside the label.
    static void metaField(std::vector<RollBlockPtr>& column, const QString& label, const QString& value, double size,
                          double pad, bool ltr = false)
    {
        if (value.isEmpty())
            return;
        // The blank after the colon belongs to the label, which is why the pair below is built
        // with a gap of 0.
        const QString head = label + QStringLiteral(": ");
        if (ltr) {
            column.push_back(std::make_shared<PairBlock>(PrintText{{PrintSpan{head, size}}, std::nullopt, 0},
                                                         PrintText{{PrintSpan{value, size}}, Qt::LeftToRight, 0}, 0,
                                                         false, pad));
            return;
        }
        column.push_back(textBlock(PrintText{{PrintSpan{head + value, size}}, std::nullopt, 0}, PrintAlign::start, pad,
                                   pad));
    }

private:
    RollPage& page_;
    double s_;
};

// Which way a full money text reads: as its first letter does (an Arabic
// currency name reads right to left), left to right when it has none.
Qt::LayoutDirection directionOfText(const QString& text)
{
    // Digits, blanks and punctuation carry no letter direction and are passed over. "12.50 ر.س" is
    // settled by its first Arabic letter and reads right to left, "SAR 12.50" by its S, and
    // "12.50" falls through to left to right.
    for (QChar c : text) {
        switch (c.direction()) {
        case QChar::DirL:
            return Qt::LeftToRight;
        case QChar::DirR:
        case QChar::DirAL:
            return Qt::RightToLeft;
        default:
            break;
        }
    }
    return Qt::LeftToRight;
}

TableCell cellOf(PrintText text, PrintAlign align)
{
    TableCell cell;
    cell.paragraphs.push_back({std::move(text), align});
    return cell;
}

PrintText spanText(const QString& text, double size, bool strong = false, QColor color = Qt::black,
                   std::optional<Qt::LayoutDirection> direction = std::nullopt)
{
    return PrintText{{PrintSpan{text, size, strong, color}}, direction, 0};
}

// Builds the rows in quantity, item, total order, header first, and mirrors them at the end for
// Arabic.
RollBlockPtr itemsTable(const ReceiptContent& content, double scale)
{
    const auto ltr = std::optional(Qt::LeftToRight);
    std::vector<std::vector<TableCell>> rows;
    rows.push_back({cellOf(spanText(content.tr(u"Qty", u"عدد"), 9 * scale, true), PrintAlign::center),
                    cellOf(spanText(content.tr(u"Item", u"الصنف"), 9 * scale, true), PrintAlign::start),
                    cellOf(spanText(content.tr(u"Total", u"الإجمالي"), 9 * scale, true), PrintAlign::end)});
    for (const ReceiptLine& line : content.lines) {
        TableCell item;
        PrintText first = spanText(line.name, 9 * scale);
        if (!line.details.isEmpty()) {
            QStringList wrapped;
            for (const QString& detail : line.details)
                wrapped << u'(' + detail + u')';
            // The details are a second span in the same paragraph as the name, so they run on and
            // wrap with it: "Burger (No onions) (Takeaway)".
            first.spans.push_back(PrintSpan{u' ' + wrapped.join(u' '), 8 * scale, false, kGrey});
        }
        item.paragraphs.push_back({std::move(first), PrintAlign::start});
        if (!line.second.isEmpty())
            item.paragraphs.push_back({spanText(line.second, 7.5 * scale, false, kGrey), PrintAlign::start});
        rows.push_back({cellOf(spanText(line.quantity, 9 * scale, false, Qt::black, ltr), PrintAlign::center),
                        std::move(item), cellOf(spanText(line.total, 9 * scale, false, Qt::black, ltr), PrintAlign::end)});
    }
    // The order has to match the cells of each row; the 0 makes the item column take what the
    // other two leave.
    std::vector<double> widths{kQuantityColumn, 0, kTotalColumn};
    if (content.arabic) {
        // ItemsTableBlock places columns from left to right as given, so an Arabic page needs them
        // reversed. Widths and every row, the header included, must turn together, or cells would
        // land in columns of the wrong width.
        std::reverse(widths.begin(), widths.end());
        for (auto& row : rows)
            std::reverse(row.begin(), row.end());
    }
    return std::make_shared<ItemsTableBlock>(std::move(widths), std::move(rows), 3 * scale);
}

}  // namespace

// The arguments are taken by value because a coroutine keeps its parameters in its own frame,
// where a reference could outlast what it points to. An error thrown while reading the order
// reaches whoever awaits the task.
QCoro::Task<QByteArray> buildReceiptPdf(Json order, ReceiptDesign design, QString lang, qint64 widthDots,
                                        ReceiptExtras extras)
{
    // Cloud texts carry direction marks around numbers; a stray one
    // reorders a printed line.
    order = deepSan(order);
    // Comes after the cleaning above, so the texts copied here are the cleaned ones, and before
    // the page exists, so a bad order fails without a half-built document.
    const ReceiptContent content = readContent(order, design, lang, extras.trackBaseUrl);
    const bool arabic = content.arabic;
    const double s = design.textScale;
    const auto tr = [&content](const char16_t* en, const char16_t* ar) { return content.tr(en, ar); };

    // Italic is dropped on an Arabic page, whatever the design asks for.
    RollPage page(widthDots, printTheme(design.font, design.bold, design.italic && !arabic),
                  arabic ? Qt::RightToLeft : Qt::LeftToRight);
    ReceiptWriter out(page, s);

    // 1. The logo: the restaurant's, else the app's own.
    if (design.showLogo) {
        RollBlockPtr logo;
        // The app's own logo is tried only when no restaurant logo was passed in. If no block
        // results, the space below it is left out as well.
        if (extras.logo)
            logo = imageBlock(*extras.logo, design.logoHeight());
        else if (const auto fallback = appLogoFallback())
            logo = svgBlock(*fallback, design.logoHeight());
        if (logo) {
            page.add(logo);
            out.space(4);
        }
    }

    // 2-4. Title, header note, the tax invoice's heading.
    out.centred(content.taxInvoice ? content.sellerTitle : content.branchName, 15, true);
    out.centred(design.headerNote, 9, false, kGrey);
    if (content.taxInvoice) {
        // The seller title may itself have fallen back to the branch name, and the comparison
        // keeps that name from being printed twice.
        if (content.branchName != content.sellerTitle)
            out.centred(content.branchName, 9, false, kGrey);
        out.centred(content.sellerEmail, 8, false, kGrey, true);
        out.space(4);
        // Letter spacing is used only for the English heading, as it would pull the joined letters
        // of Arabic apart.
        out.centred(tr(u"TAX INVOICE", u"فاتورة ضريبية"), 12, true, Qt::black, false, arabic ? 0 : 1);
        if (!content.invoiceNumber.isEmpty()) {
            out.space(4);
            out.centred(content.invoiceNumber, 13, true, Qt::black, true);
        }
    }
    out.space(4);

    // 6-8. Order number and reference.
    if (!content.orderNumber.isEmpty()) {
        // On a tax invoice the order number steps back to size 11 in normal weight, below the
        // invoice number; elsewhere it is large and bold.
        out.centred(tr(u"Order", u"طلب") + u' ' + content.orderNumber, content.taxInvoice ? 11 : 16,
                    !content.taxInvoice);
    }
    if (!content.reference.isEmpty()) {
        page.add(std::make_shared<PairBlock>(spanText(tr(u"Reference", u"المرجع"), 8 * s, false, kGrey),
                                             spanText(content.reference, 8 * s, false, kGrey, Qt::LeftToRight), 4 * s,
                                             true, 0));
    }
    out.space(6);
    out.thinRule();
    out.space(4);

    // 9-11. The parties of a tax invoice.
    if (content.taxInvoice) {
        // The heading appears only if at least one line will follow it. The email is not tested
        // because it was printed under the title.
        if (!content.sellerVat.isEmpty() || !content.sellerCr.isEmpty() || !content.sellerAddress.isEmpty() ||
            !content.sellerPhone.isEmpty()) {
            out.heading(tr(u"Seller", u"البائع"));
            out.partyRow(tr(u"VAT/TIN", u"الرقم الضريبي"), content.sellerVat);
            out.partyRow(tr(u"CR No.", u"رقم السجل"), content.sellerCr);
            out.partyLine(content.sellerAddress);
            out.partyRow(tr(u"Phone", u"الهاتف"), content.sellerPhone);
            out.space(4);
        }
        // The name decides for the whole block: without one, the buyer's phone and address are not
        // printed on a tax invoice.
        if (!content.customerName.isEmpty()) {
            out.heading(tr(u"Buyer", u"المشتري"));
            out.partyLine(tr(u"Customer", u"الزبون") + QStringLiteral(": ") + content.customerName);
            out.partyRow(tr(u"Phone", u"الهاتف"), content.customerPhone);
            out.partyLine(content.customerAddress);
            out.space(4);
        }
        out.thinRule();
        out.space(4);
    }

    // 12. Meta fields in two columns; on an Arabic page the first column
    // stands at the right, where reading starts.
    const double metaSize = 8.5 * s;
    std::vector<RollBlockPtr> first;
    std::vector<RollBlockPtr> second;
    ReceiptWriter::metaField(first, tr(u"Date", u"التاريخ"), content.date, metaSize, s, true);
    ReceiptWriter::metaField(first, tr(u"Time", u"الوقت"), content.time, metaSize, s, true);
    ReceiptWriter::metaField(first, tr(u"Type", u"النوع"), content.typeName, metaSize, s);
    // A tax invoice has its own buyer block, so these three fields go here only on a plain
    // receipt.
    if (!content.taxInvoice) {
        ReceiptWriter::metaField(first, tr(u"Customer", u"الزبون"), content.customerName, metaSize, s);
        ReceiptWriter::metaField(first, tr(u"Phone", u"الهاتف"), content.customerPhone, metaSize, s, true);
        ReceiptWriter::metaField(first, tr(u"Address", u"العنوان"), content.customerAddress, metaSize, s);
    }
    ReceiptWriter::metaField(first, tr(u"Cashier", u"الكاشير"), content.cashier, metaSize, s);
    ReceiptWriter::metaField(second, tr(u"Floor", u"الطابق"), content.floor, metaSize, s);
    ReceiptWriter::metaField(second, tr(u"Zone", u"المنطقة"), content.zone, metaSize, s);
    ReceiptWriter::metaField(second, tr(u"Table", u"الطاولة"), content.table, metaSize, s);
    ReceiptWriter::metaField(second, tr(u"Captain", u"الكابتن"), content.waiter, metaSize, s);
    std::vector<RollColumn> meta{RollColumn{0, std::move(first)}, RollColumn{0, std::move(second)}};
    // Only the two columns change sides; the order of fields within each stays the same.
    if (arabic)
        std::reverse(meta.begin(), meta.end());
    page.add(columnsBlock(std::move(meta), kMetaColumnGap));
    out.space(6);

    // 14-16. Items and totals.
    page.add(itemsTable(content, s));
    out.space(6);
    out.row(tr(u"Subtotal", u"المجموع الفرعي"), content.subtotal);
    for (const TotalsRow& charge : content.charges)
        out.row(charge.label, charge.value);
    for (const TotalsRow& tax : content.taxes)
        out.row(tax.label, tax.value);
    if (content.discount)
        out.row(tr(u"Discount", u"خصم"), *content.discount);
    out.ruleWithSpace();
    // The total alone carries its currency, so its direction is taken from the text, while the
    // other rows keep the left-to-right default.
    out.row(tr(u"TOTAL", u"الإجمالي"), content.total, true, 11, directionOfText(content.total));
    if (!content.payments.empty()) {
        out.ruleWithSpace();
        for (const TotalsRow& payment : content.payments)
            out.row(payment.label, payment.value);
    }

    // 20. The QR code; never on a sale the cloud does not know yet.
    if (!content.offline && design.showQr && !content.qrContent.isEmpty()) {
        // If the content cannot be encoded, the receipt goes out without a code and does not fail.
        // The low level spends the fewest modules on error correction, which keeps each module
        // larger at the fixed side.
        if (auto symbol = encodeQrBytes(content.qrContent.toUtf8(), QrLevel::low)) {
            out.space(10);
            page.add(std::make_shared<QrBlock>(std::move(*symbol), kQrSide));
        }
    }
    out.space(10);
    out.centred(design.footerNote.isEmpty() ? tr(u"Thank you!", u"شكرًا لكم!") : design.footerNote, 9);
    out.space(4);
    out.centred(QStringLiteral("Powered by Corvath"), 7, false, kLightGrey, true);
    // Runs last, once all blocks are on the page; the argument differs by document kind, following
    // the same flag as the headings.
    co_return page.toPdf(content.taxInvoice ? QStringLiteral("Tax invoice") : QStringLiteral("Receipt"));
}

}  // namespace tillora
