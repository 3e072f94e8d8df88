/*
 * Turns a supplier's summary object into tiles and places them in a grid by hand, without a
 * QLayout. summaryTiles picks the text, icon and colour of each figure, SummaryGrid::setTiles
 * makes a widget of each, and place sets their geometry on every resize. heightForWidth and place
 * must agree on tiles per row, tallest tile and gap, or the height promised to the parent layout
 * would not fit the tiles drawn.
 */
#include "ui/admin/suppliers/supplier_summary.h"

#include <algorithm>
#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "data/suppliers/supplier_money.h"
#include "ui/admin/status_pill.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora::suppliers {

namespace {

constexpr int kGap = 10;
constexpr QRgb kNavy = 0xFF0E1030;
constexpr QRgb kGrey = 0xFF5B5D75;

// Reads a count sent as a number or as text: 3, 3.7 and " 3 " all give 3. Null, other kinds and
// text that is not a whole number, such as "3.7", give 0.
qint64 wholeNumber(const Json& value)
{
    // Tested before is_number, which also holds for integers: a detour through double would round
    // counts beyond 2^53.
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number())
        return qint64(value.get<double>());
    if (value.is_string()) {
        bool ok = false;
        const qint64 parsed = fromUtf8(value.get<std::string>()).trimmed().toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

}  // namespace

int summaryTilesPerRow(int width)
{
    if (width >= 900)
        return 5;
    if (width >= 560)
        return 3;
    return 2;
}

// Takes the gaps off first and shares the rest: 900 with 5 per row is (900 - 40) / 5 = 172, less
// 0.01. The hundredth keeps a full row just under the width. perRow must not be 0.
double summaryTileWidth(int width, int perRow)
{
    return double(width - (perRow - 1) * kGap) / perRow - 0.01;
}

SummaryTile::SummaryTile(const Content& content, QWidget* parent) : QFrame(parent), content_(content)
{
    setObjectName(QStringLiteral("summary.") + content.key);
    // A property selector: the object name holds a "." that a style sheet's "#" can't match.
    setProperty("summaryTile", true);
    setAttribute(Qt::WA_StyledBackground);
    const QColor tone = color();
    if (content.highlighted) {
        QColor border = tone;
        border.setAlphaF(0.4f);
        // HexArgb writes the alpha as well; the plain name() would drop it and make the 40% border
        // opaque.
        setStyleSheet(QStringLiteral("QFrame[summaryTile=\"true\"] { background: %1; border: 1px solid %2; border-radius: 14px; }")
                          .arg(_tintFor(tone).name(QColor::HexArgb), border.name(QColor::HexArgb)));
    } else {
        setStyleSheet(QStringLiteral("QFrame[summaryTile=\"true\"] { background: white; border: 1px solid %1; border-radius: 14px; }")
                          .arg(colors::color(colors::outlineVariant).name()));
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(glyphLabel(content.icon, 18, tone));
    auto* label = new QLabel(content.label);
    label->setTextFormat(Qt::PlainText);
    TilloraType::text({.color = QColor::fromRgba(kGrey), .size = 13, .weight = 500}).applyTo(label);
    top->addWidget(label, 1);
    layout->addLayout(top);
    auto* value = new QLabel(content.value);
    value->setObjectName(objectName() + QStringLiteral(".value"));
    // QLabel otherwise guesses the format, and a value that looks like markup would be rendered as
    // such.
    value->setTextFormat(Qt::PlainText);
    // U+202A opens a left-to-right run and U+202C closes it. Both are invisible but stay in the
    // label, so its text() differs from content.value.
    if (!content.naturalDirection) {
        // Amounts and counts read left to right in every language, at the start edge.
        value->setText(QChar(0x202A) + content.value + QChar(0x202C));
    }
    TilloraType::text({.color = tone, .size = 19, .weight = 600}).applyTo(value);
    layout->addWidget(value);
    if (content.note) {
        auto* note = new QLabel(*content.note);
        note->setObjectName(objectName() + QStringLiteral(".note"));
        note->setTextFormat(Qt::PlainText);
        TilloraType::text({.color = content.noteColor.value_or(QColor::fromRgba(kGrey)), .size = 12}).applyTo(note);
        layout->addWidget(note);
    }
    // The grid gives every tile the height of the tallest; the stretch takes the surplus so the
    // text stays at the top.
    layout->addStretch(1);
}

QColor SummaryTile::color() const
{
    return content_.color.value_or(QColor::fromRgba(kNavy));
}

std::vector<SummaryTile::Content> summaryTiles(const Json& summary, const AppLocalizations& l10n)
{
    const Json& outstanding = jsonMember(summary, "outstanding");
    // Only an amount above 0 counts as owing. Zero or less gives the green tile with the verified
    // icon and no highlight.
    const bool owing = _amountOf(outstanding) > 0;
    const qint64 unpaid = wholeNumber(jsonMember(summary, "unpaid_purchases_count"));
    const QString last = shownText(jsonMember(summary, "last_purchase_at"));
    std::vector<SummaryTile::Content> tiles;
    tiles.push_back({.key = QStringLiteral("total_purchased"),
                     .label = l10n.t(QStringLiteral("Total purchased")),
                     .value = _fmtMoney(jsonMember(summary, "total_purchased")),
                     .icon = glyphs::shoppingBag});
    tiles.push_back({.key = QStringLiteral("total_paid"),
                     .label = l10n.t(QStringLiteral("Total paid")),
                     .value = _fmtMoney(jsonMember(summary, "total_paid")),
                     .icon = glyphs::checkCircle,
                     .color = QColor::fromRgba(kStatusGreen)});
    tiles.push_back({.key = QStringLiteral("outstanding"),
                     .label = l10n.t(QStringLiteral("Outstanding")),
                     .value = _fmtMoney(outstanding),
                     .icon = owing ? glyphs::errorOutline : glyphs::verified,
                     .color = QColor::fromRgba(owing ? kStatusRed : kStatusGreen),
                     .highlighted = owing});
    SummaryTile::Content purchases{.key = QStringLiteral("purchases"),
                                .label = l10n.t(QStringLiteral("Purchases")),
                                .value = QString::number(wholeNumber(jsonMember(summary, "purchases_count"))),
                                .icon = glyphs::receiptLong};
    // At 0 the note stays unset and the tile gets no note label; at 3 it reads "Unpaid purchases:
    // 3" in red.
    if (unpaid >= 1) {
        purchases.note = l10n.t(QStringLiteral("Unpaid purchases")) + QStringLiteral(": ") + QString::number(unpaid);
        purchases.noteColor = QColor::fromRgba(kStatusRed);
    }
    tiles.push_back(std::move(purchases));
    tiles.push_back({.key = QStringLiteral("last_purchase"),
                     .label = l10n.t(QStringLiteral("Last purchase")),
                     .value = last.isEmpty() ? QStringLiteral("—") : last,
                     .icon = glyphs::calendarToday,
                     .naturalDirection = true});
    return tiles;
}

SummaryGrid::SummaryGrid(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("supplier_summary"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Replaces the whole set, so pointers taken earlier from tiles() are invalid after this call.
void SummaryGrid::setTiles(const std::vector<SummaryTile::Content>& tiles)
{
    for (SummaryTile* tile : tiles_)
        delete tile;
    tiles_.clear();
    for (const SummaryTile::Content& content : tiles) {
        auto* tile = new SummaryTile(content, this);
        // A child added to a parent that is already visible stays hidden until it is shown.
        tile->show();
        tiles_.push_back(tile);
    }
    // New tiles alone cause no resize event, so they are placed here; updateGeometry then tells
    // the parent layout that the wanted height may have changed.
    place();
    updateGeometry();
}

int SummaryGrid::heightForWidth(int width) const
{
    // Without this, zero rows would give a height of minus one gap.
    if (tiles_.empty())
        return 0;
    const int perRow = summaryTilesPerRow(width);
    // Division rounded up: 5 tiles at 3 per row is (5 + 3 - 1) / 3 = 2 rows. With a tallest tile
    // of 80 the height is 2 * 80 + 10 = 170.
    const int rows = int((tiles_.size() + size_t(perRow) - 1) / size_t(perRow));
    int tallest = 0;
    for (const SummaryTile* tile : tiles_)
        tallest = std::max(tallest, tile->sizeHint().height());
    return rows * tallest + (rows - 1) * kGap;
}

QSize SummaryGrid::sizeHint() const
{
    // A grid narrower than 320 answers as if it were 320 wide, which means two tiles per row.
    const int width = std::max(this->width(), 320);
    return {width, heightForWidth(width)};
}

void SummaryGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void SummaryGrid::place()
{
    perRow_ = summaryTilesPerRow(width());
    const double tileWidth = summaryTileWidth(width(), perRow_);
    int tallest = 0;
    for (const SummaryTile* tile : tiles_)
        tallest = std::max(tallest, tile->sizeHint().height());
    // Qt mirrors layouts by itself but not geometry set by hand, so right to left is worked out
    // here.
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const int column = int(i % size_t(perRow_));
        const int row = int(i / size_t(perRow_));
        // Each left edge is floored from the exact position, so rounding does not add up along the
        // row: a width of 900 gives 0, 181, 363, 545 and 727, each tile 171 wide.
        const int left = int(std::floor(column * (tileWidth + kGap)));
        const int w = int(std::floor(tileWidth));
        // Mirrored, column 0 ends at the right edge: with a width of 900 it starts at 900 - 0 -
        // 171 = 729.
        const int x = mirrored ? width() - left - w : left;
        tiles_[i]->setGeometry(x, row * (tallest + kGap), w, tallest);
    }
}

}  // namespace tillora::suppliers
