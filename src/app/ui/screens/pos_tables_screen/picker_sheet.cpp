/*
 * Draws one tappable row per item and stacks the rows in a scrolling list under a title bar,
 * inside an Overlay that yields a Json result. The sheet's constructor moves the items one by one
 * into rows and ties each row's click to accept, so the Json held by the clicked row becomes the
 * answer. A row works out its subtitle once, when built; its height and its painting both depend
 * on whether that subtitle is empty.
 */
#include "ui/screens/pos_tables_screen/picker_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include "data/l10n/app_localizations.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/body_scroll.h"
#include "ui/widgets/dialog_close_button.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

constexpr int kRowHeight = 56;
constexpr int kRowHeightWithSubtitle = 64;
constexpr int kPadding = 20;
constexpr int kChevron = 20;

// A null capacity gives an empty string, which the row takes as having no second line. A capacity
// of 4 with the word "seats" gives "4 seats".
QString capacityText(const Json& item, const QString& seats)
{
    const Json& capacity = jsonMember(item, "capacity");
    if (capacity.is_null())
        return {};
    return jsonText(capacity) + u' ' + seats;
}

}  // namespace

// item_ is declared before subtitle_, so it already holds the moved item when capacityText reads
// it; the parameter must not be read after that.
PickerSheetRow::PickerSheetRow(Json item, const QString& seatsText, QWidget* parent)
    : QAbstractButton(parent), item_(std::move(item)), subtitle_(capacityText(item_, seatsText))
{
    setObjectName(QStringLiteral("picker_sheet_row"));
    setText(jsonText(jsonMember(item_, "name")));
    setAccessibleName(text());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize PickerSheetRow::sizeHint() const
{
    return {240, subtitle_.isEmpty() ? kRowHeight : kRowHeightWithSubtitle};
}

void PickerSheetRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse() || hasFocus())
        painter.fillRect(rect(), colors::color(colors::surfaceContainer));
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The chevron leads the row and points the way the text reads.
    const QRect chevron = QStyle::visualRect(layoutDirection(), rect(),
                                             QRect(kPadding, (height() - kChevron) / 2, kChevron, kChevron));
    glyphIcon(glyphs::chevronRight, colors::color(colors::muted), rtl).paint(&painter, chevron);
    // The text starts 54 from the leading edge (20 padding, 20 chevron, 14 gap) and is then
    // mirrored within the row for right-to-left.
    QRect texts = rect().adjusted(kPadding + kChevron + 14, 8, -kPadding, -8);
    texts = QStyle::visualRect(layoutDirection(), rect(), texts);
    const Qt::Alignment align = Qt::AlignLeading | Qt::AlignVCenter;
    QFont nameFont = TilloraType::text({.size = 15, .weight = 500}).font(font());
    if (subtitle_.isEmpty()) {
        painter.setFont(nameFont);
        painter.setPen(colors::color(colors::ink));
        painter.drawText(texts, int(QStyle::visualAlignment(layoutDirection(), align)),
                         QFontMetrics(nameFont).elidedText(text(), Qt::ElideRight, texts.width()));
        return;
    }
    // A row 64 high leaves 48 for text, so half is 24: the name sits at the bottom of the first 24
    // and the subtitle starts 2 below them.
    const int half = texts.height() / 2;
    painter.setFont(nameFont);
    painter.setPen(colors::color(colors::ink));
    painter.drawText(QRect(texts.left(), texts.top(), texts.width(), half),
                     int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading | Qt::AlignBottom)),
                     QFontMetrics(nameFont).elidedText(text(), Qt::ElideRight, texts.width()));
    QFont subFont = TilloraType::text({.size = 12}).font(font());
    painter.setFont(subFont);
    painter.setPen(colors::color(colors::muted));
    painter.drawText(QRect(texts.left(), texts.top() + half + 2, texts.width(), half - 2),
                     int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading | Qt::AlignTop)), subtitle_);
}

PickerSheet::PickerSheet(const QString& title, std::vector<Json> items, QWidget* parent)
    : Overlay<Json>(parent), header_(new QWidget), list_(new QWidget)
{
    setObjectName(QStringLiteral("picker_sheet"));
    const AppLocalizations l10n = l10nOf(parent);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(0);

    auto* head = new QHBoxLayout(header_);
    head->setContentsMargins(16, 8, 16, 8);
    auto* titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("picker_sheet_title"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    head->addWidget(titleLabel, 1);
    QToolButton* close = makeDialogCloseButton(*this, QStringLiteral("picker_sheet_close"));
    close->setToolTip(l10n.t(QStringLiteral("Close")));
    head->addWidget(close);
    layout->addWidget(header_);
    layout->addWidget(makeDivider());

    auto* rows = new QVBoxLayout(list_);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    const QString seats = l10n.t(QStringLiteral("seats"));
    for (Json& item : items) {
        auto* row = new PickerSheetRow(std::move(item), seats);
        // The answer comes from the row, because the entries of items have been moved from by
        // then.
        connect(row, &QAbstractButton::clicked, this, [this, row] { accept(row->item()); });
        rows->addWidget(row);
        rows_.push_back(row);
    }
    // Takes up spare height so that a short list stays at the top.
    rows->addStretch(1);
    layout->addWidget(makeBodyScroll(list_, QStringLiteral("picker_sheet_list")), 1);
}

QSize PickerSheet::sizeHint() const
{
    // 16 is the layout's top and bottom margin of 8 each, and 1 is the divider. The list counts at
    // its full height, so when the sheet gets less than this the rows scroll.
    return {480, 16 + header_->sizeHint().height() + 1 + list_->sizeHint().height()};
}

}  // namespace tillora
