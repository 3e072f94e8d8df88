/*
 * Shows value and label pairs as radio rows that paint their own mark. A click travels from the
 * row to the list's chosen signal and changes no mark; the owner answers with setSelected(), which
 * updates the rows. Rows are found by value, so values should be unique.
 */
#include "ui/widgets/radio_choice_list.h"

#include <QPainter>
#include <QVBoxLayout>

#include "ui/theme_colors.h"
#include "ui/tillora_type.h"

namespace tillora {

namespace {
constexpr int kMark = 20;
constexpr int kGap = 8;
constexpr int kRowHeight = 34;
}  // namespace

RadioChoiceRow::RadioChoiceRow(const QString& value, const QString& label, QWidget* parent)
    : QAbstractButton(parent), value_(value)
{
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFont(TilloraType::text({.size = 14}).font());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize RadioChoiceRow::sizeHint() const
{
    // A label 100 wide asks for 20 + 8 + 100 + 8 = 136; a narrower row shortens the label with an
    // ellipsis.
    return {kMark + kGap + fontMetrics().horizontalAdvance(text()) + 8, kRowHeight};
}

void RadioChoiceRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const int markX = rtl ? width() - kMark - 2 : 2;
    // The ring is 16 across inside the 20 box, and the dot below, inset by 4 on each side, is 8.
    const QRectF mark(markX + 2, (height() - kMark) / 2.0 + 2, kMark - 4, kMark - 4);
    const QColor tone = colors::color(isChecked() ? colors::primary : colors::hint);
    painter.setPen(QPen(tone, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(mark);
    if (isChecked()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tone);
        painter.drawEllipse(mark.adjusted(4, 4, -4, -4));
    }
    painter.setPen(colors::color(colors::ink));
    painter.setFont(font());
    // In a row 200 wide the text gets 170, starting at 30, or at 0 when right-to-left.
    const QRect textArea = rtl ? QRect(0, 0, width() - kMark - kGap - 2, height())
                               : QRect(kMark + kGap + 2, 0, width() - kMark - kGap - 2, height());
    // The side is already chosen for the direction; AlignAbsolute stops Qt from mirroring it a
    // second time.
    painter.drawText(textArea, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute,
                     fontMetrics().elidedText(text(), Qt::ElideRight, textArea.width()));
}

RadioChoiceList::RadioChoiceList(const std::vector<std::pair<QString, QString>>& choices, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const auto& [value, label] : choices) {
        auto* row = new RadioChoiceRow(value, label, this);
        row->setObjectName(QStringLiteral("choice_") + value);
        connect(row, &QAbstractButton::clicked, this, [this, value = value] { emit chosen(value); });
        column->addWidget(row);
        rows_.push_back(row);
    }
}

void RadioChoiceList::setSelected(const QString& value)
{
    selected_ = value;
    // A value without a row clears the marks. setChecked() does not raise clicked, so calling this
    // from a chosen handler causes no loop.
    for (RadioChoiceRow* row : rows_)
        row->setChecked(row->value() == value);
}

void RadioChoiceList::setLabel(const QString& value, const QString& label)
{
    // An unknown value is ignored.
    if (RadioChoiceRow* found = row(value)) {
        found->setText(label);
        found->updateGeometry();
    }
}

RadioChoiceRow* RadioChoiceList::row(const QString& value) const
{
    for (RadioChoiceRow* row : rows_) {
        if (row->value() == value)
            return row;
    }
    return nullptr;
}

}  // namespace tillora
