/*
 * Shows text wrapped to a set number of lines, with the end cut by an ellipsis when it does not
 * fit. linesFor does the wrapping for both heightForWidth and paintEvent, so the height asked for
 * and the lines drawn agree at a given width.
 */
#include "ui/widgets/clamped_text.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace tillora {

// At least one line, because linesFor compares the count with maxLines_ - 1: a limit of 0 would
// never match and the text would run on unclamped.
ClampedText::ClampedText(int maxLines, QWidget* parent) : QWidget(parent), maxLines_(std::max(1, maxLines))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ClampedText::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    updateGeometry();
    update();
}

void ClampedText::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

QStringList ClampedText::shownLines() const
{
    return linesFor(width());
}

QStringList ClampedText::linesFor(int width) const
{
    QStringList lines;
    if (text_.isEmpty() || width <= 0)
        return lines;
    QTextLayout layout(text_, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(layoutDirection());
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the line's length is read, since it decides where the line
        // breaks.
        line.setLineWidth(width);
        // With a limit of 2, the first line is added whole while the list is empty; at the second
        // the size is 1, so everything left goes through the elision and the loop ends.
        if (lines.size() == maxLines_ - 1) {
            // The last line takes the rest of the text, cut to fit.
            const QString rest = text_.mid(line.textStart()).simplified();
            lines << fontMetrics().elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text_.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

int ClampedText::heightForWidth(int width) const
{
    // Empty text still takes the height of one line, so the layout does not jump when text
    // arrives.
    const int count = std::max<qsizetype>(1, linesFor(width).size());
    return count * fontMetrics().lineSpacing();
}

QSize ClampedText::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(text_), heightForWidth(std::max(1, width())));
}

QSize ClampedText::minimumSizeHint() const
{
    return QSize(0, fontMetrics().lineSpacing());
}

void ClampedText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setLayoutDirection(layoutDirection());
    // Turns leading and trailing into left or right for the current direction.
    const Qt::Alignment aligned = QStyle::visualAlignment(layoutDirection(), alignment_);
    const int spacing = fontMetrics().lineSpacing();
    int y = 0;
    for (const QString& line : shownLines()) {
        painter.drawText(QRect(0, y, width(), spacing), int(aligned | Qt::AlignVCenter), line);
        y += spacing;
    }
}

void ClampedText::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Either change can alter the wrapping or the line height, so the layout has to ask for the
    // size again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        updateGeometry();
}

}  // namespace tillora
