/*
 * Shows the page number between two chevrons under a paged list. A click only emits previousPage
 * or nextPage; the number changes when setPages is called, which stores the values, rebuilds the
 * text and shows the bar. With fewer than two pages the bar hides, and ListFrame watches for that
 * to move its add button.
 */
#include "ui/admin/pager.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

QToolButton* chevronButton(const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

Pager::Pager(const QString& name, QWidget* parent)
    : QWidget(parent),
      previous_(chevronButton(name + QStringLiteral("_previous"))),
      text_(new QLabel),
      next_(chevronButton(name + QStringLiteral("_next")))
{
    setObjectName(name + QStringLiteral("_page_bar"));
    setProperty("tilloraRole", QStringLiteral("pageBar"));
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    text_->setObjectName(name + QStringLiteral("_page"));
    TilloraType::text({.color = colors::color(colors::ink), .size = 14}).applyTo(text_);
    layout->addStretch(1);
    layout->addWidget(previous_);
    layout->addWidget(text_);
    layout->addWidget(next_);
    layout->addStretch(1);
    connect(previous_, &QToolButton::clicked, this, &Pager::previousPage);
    connect(next_, &QToolButton::clicked, this, &Pager::nextPage);
    retranslate();
    // Hidden until setPages reports a second page, so the text set above is not seen before it has
    // real numbers.
    hide();
}

void Pager::setPages(qint64 current, qint64 last, bool previous, bool next)
{
    current_ = current;
    last_ = last;
    // The buttons and the text keep their old state here, unseen; the next call with more pages
    // sets both before show().
    if (last <= 1) {
        hide();
        return;
    }
    previous_->setEnabled(previous);
    next_->setEnabled(next);
    retranslate();
    show();
}

// Leaves the label alone, so right after it pageText() still returns the old text.
void Pager::clear()
{
    last_ = 0;
    hide();
}

QString Pager::pageText() const
{
    return text_->text();
}

void Pager::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The text is put together in code and the chevrons depend on the direction, so neither
    // follows such a change by itself.
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange)
        retranslate();
}

void Pager::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    // For page 2 of 5 the places are filled in turn with "Page", 2, "of" and 5, the numbers
    // without digit grouping.
    text_->setText(QStringLiteral("%1 %2 %3 %4")
                       .arg(l10n.t(QStringLiteral("Page")))
                       .arg(current_)
                       .arg(l10n.t(QStringLiteral("of")))
                       .arg(last_));
    // The chevrons point the way the pages go in the reading direction.
    const bool rtl = layoutDirection() == Qt::RightToLeft || l10n.isRtl();
    previous_->setIcon(glyphIcon(glyphs::chevronLeft, colors::color(colors::ink), rtl));
    next_->setIcon(glyphIcon(glyphs::chevronRight, colors::color(colors::ink), rtl));
    previous_->setToolTip(l10n.t(QStringLiteral("Previous")));
    next_->setToolTip(l10n.t(QStringLiteral("Next")));
}

}  // namespace tillora
