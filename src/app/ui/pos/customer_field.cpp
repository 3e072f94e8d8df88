/*
 * Shows the order's customer as a tappable field and reports taps and removal through signals,
 * changing no order itself. The only customer data kept is the name, and an empty name means that
 * none is attached. Setting a customer or changing the locale leads to one redraw, which derives
 * the icon, text, tooltips and visible buttons from that name. A tap is a left press followed by a
 * left release inside the field.
 */
#include "ui/pos/customer_field.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include "data/l10n/app_localizations.h"
#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

CustomerField::CustomerField(QWidget* parent)
    : QWidget(parent), icon_(new QLabel), text_(new QLabel), search_(new QLabel), remove_(new QToolButton)
{
    setObjectName(QStringLiteral("pos_customer_field"));
    // A QWidget subclass needs this attribute for its style sheet background and border to be
    // painted.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("QWidget#pos_customer_field { background: #FFFFFF; border: 1px solid #D0CCC8;"
                                 " border-radius: 12px; }"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(56);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 6, 0);
    row->setSpacing(8);
    icon_->setFixedWidth(22);
    row->addWidget(icon_);
    text_->setObjectName(QStringLiteral("pos_customer_text"));
    // Customer names are shown literally; markup in a name is not interpreted.
    text_->setTextFormat(Qt::PlainText);
    // An explicit minimum replaces the label's own, which would be the full text width, so a long
    // name cannot force the field wider.
    text_->setMinimumWidth(20);
    row->addWidget(text_, 1);
    search_->setText(QString(QChar(glyphs::search)));
    QFont icons(iconFontFamily());
    icons.setPixelSize(20);
    search_->setFont(icons);
    QPalette muted = search_->palette();
    muted.setColor(QPalette::WindowText, colors::color(colors::muted));
    search_->setPalette(muted);
    row->addWidget(search_);
    remove_->setObjectName(QStringLiteral("pos_customer_remove"));
    remove_->setIcon(glyphIcon(glyphs::close, colors::color(colors::muted)));
    remove_->setIconSize(QSize(18, 18));
    remove_->setAutoRaise(true);
    remove_->setCursor(Qt::PointingHandCursor);
    connect(remove_, &QToolButton::clicked, this, &CustomerField::removeRequested);
    row->addWidget(remove_);
    redraw();
}

void CustomerField::setCustomer(const Json* customer)
{
    const QString name = customer ? jsonText(jsonMember(*customer, "name")) : QString();
    // Comparing names is enough because nothing else of the customer is shown. The second test
    // still lets a redraw through while the label is blank.
    if (name == name_ && !text_->text().isEmpty())
        return;
    name_ = name;
    redraw();
}

QString CustomerField::shownText() const
{
    return text_->text();
}

void CustomerField::redraw()
{
    // Looked up on each redraw, so that a locale change is answered with texts in the new
    // language.
    const AppLocalizations l10n = l10nOf(this);
    const bool attached = !name_.isEmpty();
    QFont icons(iconFontFamily());
    icons.setPixelSize(20);
    icon_->setFont(icons);
    icon_->setText(QString(QChar(attached ? glyphs::checkCircle : glyphs::group)));
    QPalette tint = icon_->palette();
    tint.setColor(QPalette::WindowText, colors::color(attached ? colors::primary : colors::muted));
    icon_->setPalette(tint);
    text_->setText(attached ? name_ : l10n.t(QStringLiteral("Select Customer")));
    TilloraType::text({.color = colors::color(colors::ink), .size = 14, .weight = attached ? 700 : 500})
        .applyTo(text_);
    setToolTip(attached ? l10n.t(QStringLiteral("Attached to this order")) + QStringLiteral(": ") + name_
                        : l10n.t(QStringLiteral("Select Customer")));
    remove_->setToolTip(l10n.t(QStringLiteral("Remove customer")));
    // The remove button and the search icon trade places: exactly one of them is shown, depending
    // on whether a name is set.
    remove_->setVisible(attached);
    search_->setVisible(!attached);
}

void CustomerField::mousePressEvent(QMouseEvent* event)
{
    // Another mouse button clears the flag, so its release cannot count as a tap. Left clicks on
    // the remove button are handled by that button and do not start a tap here.
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void CustomerField::mouseReleaseEvent(QMouseEvent* event)
{
    // Dragging out of the field before letting go cancels the tap.
    const bool tap = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    // Reset before the signal goes out, so a slot that opens something else finds no press
    // pending.
    pressed_ = false;
    if (tap)
        emit tapped();
}

void CustomerField::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        redraw();
}

}  // namespace tillora
