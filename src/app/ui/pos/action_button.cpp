/*
 * Styles a push button as filled or outlined and shows a progress ring in place of its icon while
 * busy. A change of busy state or tone goes through restyle, which rebuilds the icon and style
 * sheet and then places the ring, while a new label only needs the ring moved. The ring is a child
 * outside any layout, so resizeEvent works out its position by hand.
 */
#include "ui/pos/action_button.h"

#include <QEvent>

#include "ui/theme_colors.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

ActionButton::ActionButton(char16_t glyph, std::optional<QColor> fill, bool large, QWidget* parent)
    : QPushButton(parent),
      glyph_(glyph),
      fill_(std::move(fill)),
      large_(large),
      tone_(colors::color(colors::ink)),
      ring_(new ProgressRing(Qt::white, large ? 22 : 18, 2.4, this))
{
    setCursor(Qt::PointingHandCursor);
    ring_->hide();
    ring_->setAttribute(Qt::WA_TransparentForMouseEvents);
    restyle();
}

void ActionButton::setLabel(const QString& label)
{
    if (label == label_)
        return;
    label_ = label;
    // A single & would be taken as a mnemonic, so "Pay & Fire" is set as "Pay && Fire"; label_
    // keeps the plain form for comparing and measuring.
    QString shown = label;
    setText(shown.replace(QLatin1Char('&'), QStringLiteral("&&")));
    resizeEvent(nullptr);
}

void ActionButton::setBusy(bool busy)
{
    if (busy == busy_)
        return;
    busy_ = busy;
    // The style sheet's busy selector reads this property, so it must be set before restyle
    // applies the sheet again.
    setProperty("busy", busy);
    restyle();
}

void ActionButton::setTone(QColor tone)
{
    tone_ = tone;
    restyle();
}

void ActionButton::restyle()
{
    const int iconSize = large_ ? 26 : 18;
    const QColor ink = fill_ ? QColor(Qt::white) : tone_;
    setIcon(busy_ ? QIcon() : glyphIcon(glyph_, ink));
    setIconSize(QSize(iconSize, iconSize));
    const QString size = large_ ? QStringLiteral("font-size: 18px; font-weight: 700;") : QStringLiteral("font-size: 13px;");
    if (fill_) {
        // The last rule is more specific than plain :disabled, so a button that is both busy and
        // disabled keeps its fill.
        setStyleSheet(QStringLiteral("QPushButton { background: %1; color: #FFFFFF; border: none; %2 padding: 0 8px; min-width: 0px; }"
                                     "QPushButton:hover { background: %3; }"
                                     "QPushButton:disabled { background: rgba(14, 16, 48, 0.12); color: rgba(14, 16, 48, 0.38); }"
                                     "QPushButton[busy=\"true\"]:disabled { background: %1; color: #FFFFFF; }")
                          .arg(fill_->name(), size, fill_->darker(115).name()));
    } else {
        setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #0E1030; border: 1px solid %1; %2"
                                     " padding: 0 8px; min-width: 0px; }"
                                     "QPushButton:hover { background: #F3F0EA; }"
                                     "QPushButton:disabled { color: rgba(14, 16, 48, 0.38); border-color: #E6E2DB; }")
                          .arg(tone_ == colors::color(colors::ink) ? QStringLiteral("#D0CCC8") : tone_.name(), size));
    }
    ring_->setVisible(busy_);
    resizeEvent(nullptr);
}

void ActionButton::resizeEvent(QResizeEvent* event)
{
    // A null event comes from this class's own calls and asks only for the ring to be placed.
    if (event)
        QPushButton::resizeEvent(event);
    // Where the icon would stand: before the label, at the reading side.
    const QSize ring = ring_->sizeHint();
    const int textWidth = fontMetrics().horizontalAdvance(label_);
    const int content = ring.width() + (label_.isEmpty() ? 0 : 8 + textWidth);
    // With a width of 200, a ring of 22 and a text of 70, content is 100 and x is 50; right to
    // left it becomes 200 - 50 - 22 = 128.
    int x = (width() - content) / 2;
    if (layoutDirection() == Qt::RightToLeft)
        x = width() - x - ring.width();
    ring_->setGeometry(x, (height() - ring.height()) / 2, ring.width(), ring.height());
}

void ActionButton::changeEvent(QEvent* event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        resizeEvent(nullptr);
}

}  // namespace tillora
