/*
 * Builds a searchable dialog that ends with the ISO code of one country. The JSON list is turned
 * into plain rows once, each row gets one tile in the same order, and typing only hides or shows
 * those tiles. What is listed at a given moment is therefore read back from the hidden state of
 * the tiles. A tap hands the row's ISO code to the dialog, which accepts it unless it has already
 * finished. Texts that depend on the language are set apart from the building, so a locale change
 * can set them again.
 */
#include "ui/screens/country_picker_dialog.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/country_dial_codes.h"
#include "ui/formatting.h"
#include "ui/localization.h"
#include "ui/screens/customer_tile.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/body_scroll.h"
#include "ui/widgets/dialog_close_button.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {
constexpr int kMaxWidth = 420;
constexpr int kMaxHeight = 520;
}  // namespace

// Null, a non-array and an empty array all lead to the built-in table. Table rows carry an empty
// name, which makes the tile use the ISO code as its title.
std::vector<CountryRow> countryRows(const Json& countries)
{
    std::vector<CountryRow> rows;
    if (countries.is_array() && !countries.empty()) {
        for (const Json& country : countries) {
            // A blank id skips the dial code lookup, but its row is still listed. The ISO code is
            // upper-cased here, so "iq" becomes "IQ"; later comparisons on it are exact.
            const QString id = jsonText(jsonMember(country, "id"));
            rows.push_back({id.trimmed().isEmpty() ? std::nullopt : dialCodeFor(id), id.toUpper(),
                            jsonText(jsonMember(country, "name"))});
        }
        return rows;
    }
    for (const CountryDialCode& code : countryDialCodes())
        rows.push_back({QString::fromUtf16(code.dial), QString::fromUtf16(code.iso), QString()});
    return rows;
}

bool countryRowMatches(const CountryRow& row, const QString& search)
{
    const QString wanted = search.trimmed().toLower();
    if (wanted.isEmpty())
        return true;
    if (row.name.toLower().contains(wanted) || row.iso.toLower().contains(wanted))
        return true;
    // Only the search loses its plus: "+964" becomes "964", which is found in a dial code with or
    // without a leading plus. The digits may sit anywhere, so "64" finds that code too. A row
    // without a dial code is searched as empty text.
    QString digits = wanted;
    digits.remove(QLatin1Char('+'));
    return row.dial.value_or(QString()).contains(digits);
}

// ---- CountryTile ----

CountryTile::CountryTile(const CountryRow& row, bool selected, QWidget* parent)
    : TapTarget(parent), row_(row), selected_(selected), title_(new QLabel), subtitle_(new QLabel), dial_(new QLabel)
{
    setObjectName(QStringLiteral("country_row"));
    setMinimumHeight(52);
    setFocusPolicy(Qt::TabFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(12);
    layout->addWidget(glyphLabel(selected ? glyphs::checkCircle : glyphs::publicGlobe, 22,
                                 colors::color(selected ? colors::primary : colors::muted)));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    const bool named = !row.name.isEmpty();
    // Names come from data; as plain text, a name with tags in it is not read as rich text by Qt.
    title_->setTextFormat(Qt::PlainText);
    title_->setText(named ? row.name : row.iso);
    TilloraType::text({.color = colors::color(colors::ink), .size = 15, .weight = 600}).applyTo(title_);
    texts->addWidget(title_);
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setText(named ? row.iso : QString());
    subtitle_->setVisible(named);
    TilloraType::text({.color = colors::color(colors::muted), .size = 12}).applyTo(subtitle_);
    texts->addWidget(subtitle_);
    layout->addLayout(texts, 1);
    dial_->setTextFormat(Qt::PlainText);
    // In a right-to-left interface the plus could otherwise end up on the far side of the digits.
    dial_->setLayoutDirection(Qt::LeftToRight);
    dial_->setText(row.dial ? isolatedLeftToRight(*row.dial) : QString());
    dial_->setVisible(row.dial.has_value());
    TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = 600}).applyTo(dial_);
    layout->addWidget(dial_);
    alignTextsToStart(this);
}

// The alignment is stored on the labels, so it has to be worked out again when the layout
// direction flips.
void CountryTile::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        alignTextsToStart(this);
    TapTarget::changeEvent(event);
}

QString CountryTile::title() const
{
    return title_->text();
}

QString CountryTile::subtitle() const
{
    return subtitle_->text();
}

// Taken from the row, not from the label, whose text has been through isolatedLeftToRight. A row
// without a dial code gives an empty string.
QString CountryTile::dial() const
{
    return row_.dial.value_or(QString());
}

void CountryTile::paintEvent(QPaintEvent*)
{
    if (!selected_ && !hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(hasFocus() ? QPen(colors::color(colors::primary), 2) : QPen(Qt::NoPen));
    painter.setBrush(selected_ ? colors::color(colors::primaryContainer) : QColor(Qt::transparent));
    // A 2 pixel pen is centred on its path, so the inset of 1 keeps the whole focus ring inside
    // the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
}

// ---- CountryPickerDialog ----

CountryPickerDialog::CountryPickerDialog(Json countries, QString selectedIso, QWidget* parent)
    : Overlay<QString>(parent), selectedIso_(std::move(selectedIso)), rows_(countryRows(countries)),
      title_(new QLabel), search_(new QLineEdit), empty_(new QLabel)
{
    setObjectName(QStringLiteral("country_picker"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 14, 16);
    layout->setSpacing(10);
    auto* header = new QHBoxLayout;
    title_->setObjectName(QStringLiteral("country_picker_title"));
    title_->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    header->addWidget(title_, 1);
    close_ = makeDialogCloseButton(*this, QStringLiteral("country_picker_close"));
    header->addWidget(close_);
    layout->addLayout(header);

    search_->setObjectName(QStringLiteral("country_picker_search"));
    search_->addAction(glyphIcon(glyphs::search, colors::color(colors::muted)), QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, this, &CountryPickerDialog::filter);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(0, 0, 6, 0);
    searchRow->addWidget(search_);
    layout->addLayout(searchRow);

    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 6, 0);
    column->setSpacing(2);
    for (const CountryRow& row : rows_) {
        // The match is case-sensitive, so the selected code has to be upper case to tick a row
        // from the list. The body owns the tile; tiles_ only points to it.
        auto* tile = new CountryTile(row, row.iso == selectedIso_, body);
        connect(tile, &CountryTile::tapped, this, [this, iso = row.iso] { choose(iso); });
        column->addWidget(tile);
        tiles_.push_back(tile);
    }
    empty_->setObjectName(QStringLiteral("country_picker_empty"));
    empty_->setAlignment(Qt::AlignCenter);
    empty_->setMinimumHeight(80);
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(empty_);
    column->addWidget(empty_);
    column->addStretch(1);
    layout->addWidget(makeBodyScroll(body), 1);
    retranslate();
    // No text has changed yet, so this first pass is what hides the "no match" note when there are
    // rows.
    filter();
    // Focus waits for the event loop, after the code that builds the dialog has returned. With the
    // field as context, the call is dropped if the field is deleted first.
    QTimer::singleShot(0, search_, [search = search_] { search->setFocus(); });
}

void CountryPickerDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        retranslate();
    Overlay<QString>::changeEvent(event);
}

void CountryPickerDialog::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    title_->setText(l10n.t(QStringLiteral("Country code")));
    close_->setToolTip(l10n.t(QStringLiteral("Close")));
    search_->setPlaceholderText(l10n.t(QStringLiteral("Search country")));
    empty_->setText(l10n.t(QStringLiteral("No country matches your search")));
}

// Hiding tiles instead of rebuilding them keeps their order and their ticks while the user types.
void CountryPickerDialog::filter()
{
    const QString search = search_->text();
    bool any = false;
    for (CountryTile* tile : tiles_) {
        const bool shown = countryRowMatches(tile->row(), search);
        tile->setVisible(shown);
        any = any || shown;
    }
    empty_->setVisible(!any);
}

void CountryPickerDialog::choose(const QString& iso)
{
    // A second tap after the dialog has finished is ignored, so the first result stands.
    if (!isFinished())
        accept(iso);
}

std::vector<CountryRow> CountryPickerDialog::shownRows() const
{
    std::vector<CountryRow> shown;
    for (CountryTile* tile : tiles_) {
        // isHidden tells what the filter set. isVisible would be false for every tile while the
        // dialog itself is not on screen.
        if (!tile->isHidden())
            shown.push_back(tile->row());
    }
    return shown;
}

// Searches all tiles, filtered out or not, by exact code. The first one wins when a code occurs
// twice, and an unknown code gives null.
CountryTile* CountryPickerDialog::tileOf(const QString& iso) const
{
    for (CountryTile* tile : tiles_) {
        if (tile->row().iso == iso)
            return tile;
    }
    return nullptr;
}

QSize CountryPickerDialog::sizeHint() const
{
    return QSize(kMaxWidth, kMaxHeight);
}

}  // namespace tillora
