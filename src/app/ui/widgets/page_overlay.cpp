/*
 * Builds a page with a fixed bar above its content and ends it through dismiss(), which the back
 * button and Escape both reach by way of the virtual requestBack(). The title, the arrow and the
 * tooltip are set in one place, retranslate(), which runs at the end of construction and again
 * when the language or the layout direction changes. A subclass steers the closing through
 * requestBack() and the wording through titleText().
 */
#include "ui/widgets/page_overlay.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

PageOverlay::PageOverlay(QString title, QWidget* content, QWidget* parent)
    : Overlay<bool>(parent), title_(std::move(title)), content_(content), back_(new QToolButton), titleLabel_(new QLabel)
{
    setObjectName(QStringLiteral("page_overlay"));
    auto* bar = new QWidget;
    bar->setProperty("tilloraRole", "appBar");
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(56);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout_ = barLayout;
    barLayout->setContentsMargins(4, 0, 16, 0);
    back_->setObjectName(QStringLiteral("page_overlay_back"));
    back_->setAutoRaise(true);
    back_->setIconSize(QSize(24, 24));
    back_->setFixedSize(40, 40);
    // The slot is virtual, so a click runs a subclass's override, just as Escape does.
    connect(back_, &QToolButton::clicked, this, &PageOverlay::requestBack);
    titleLabel_->setObjectName(QStringLiteral("page_overlay_title"));
    // A title may be a record's name from the cloud: never read as markup.
    titleLabel_->setTextFormat(Qt::PlainText);
    TilloraType::brand(18, {.color = colors::color(colors::ink)}).applyTo(titleLabel_);
    barLayout->addWidget(back_);
    barLayout->addSpacing(8);
    // The stretch gives the title the spare width, so a widget added later by addBarAction() sits
    // at the far end.
    barLayout->addWidget(titleLabel_, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(content_, 1);
    // During construction this reaches PageOverlay::titleText() even in a subclass, so an override
    // takes effect only from a later retranslate().
    retranslate();
}

void PageOverlay::changeEvent(QEvent* event)
{
    Overlay<bool>::changeEvent(event);
    if (event->type() == QEvent::LocaleChange || event->type() == QEvent::LayoutDirectionChange)
        retranslate();
}

void PageOverlay::keyPressEvent(QKeyEvent* event)
{
    // Returning without calling the base class keeps Escape from being handled a second time
    // there.
    if (event->key() == Qt::Key_Escape) {
        requestBack();
        return;
    }
    Overlay<bool>::keyPressEvent(event);
}

void PageOverlay::requestBack()
{
    dismiss();
}

void PageOverlay::addBarAction(QWidget* action)
{
    barLayout_->addWidget(action);
}

QString PageOverlay::titleText(const AppLocalizations& l10n) const
{
    return l10n.t(title_);
}

void PageOverlay::retranslate()
{
    const AppLocalizations l10n = l10nOf(this);
    titleLabel_->setText(titleText(l10n));
    // The arrow points back, towards the start edge.
    const bool rtl = layoutDirection() == Qt::RightToLeft || l10n.isRtl();
    // A title of data (a record's name) starts there too, whatever its language.
    titleLabel_->setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    back_->setIcon(glyphIcon(glyphs::arrowBack, colors::color(colors::ink), rtl));
    back_->setToolTip(l10n.t(QStringLiteral("Back")));
}

}  // namespace tillora
