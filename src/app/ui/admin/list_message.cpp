/*
 * Fills a list's place with a centred icon, title, text and one button. showMessage changes the
 * first three and leaves the button as it was, so a caller moving from one state to another
 * settles the button itself with setAction or hideAction.
 */
#include "ui/admin/list_message.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

ListMessage::ListMessage(const QString& name, QWidget* parent)
    : QWidget(parent), icon_(new QLabel), title_(new QLabel), text_(new QLabel), action_(new QPushButton)
{
    setObjectName(name);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(10);
    icon_->setAlignment(Qt::AlignCenter);
    title_->setObjectName(name + QStringLiteral("_title"));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    title_->setTextFormat(Qt::PlainText);
    TilloraType::text({.color = colors::color(colors::ink), .size = 17, .weight = 600}).applyTo(title_);
    text_->setObjectName(name + QStringLiteral("_text"));
    text_->setAlignment(Qt::AlignCenter);
    text_->setWordWrap(true);
    text_->setTextFormat(Qt::PlainText);
    TilloraType::text({.color = colors::color(colors::muted), .size = 14}).applyTo(text_);
    action_->setObjectName(name + QStringLiteral("_action"));
    action_->setIconSize(QSize(20, 20));
    action_->setCursor(Qt::PointingHandCursor);
    // One part of the spare height goes above and two below, so 300 spare pixels split into 100
    // and 200 and the content sits a little above the middle.
    layout->addStretch(1);
    layout->addWidget(icon_, 0, Qt::AlignHCenter);
    layout->addWidget(title_);
    layout->addWidget(text_);
    layout->addSpacing(6);
    layout->addWidget(action_, 0, Qt::AlignHCenter);
    layout->addStretch(2);
}

void ListMessage::showMessage(char16_t glyph, const QString& title, const QString& text)
{
    icon_->setPixmap(glyphIcon(glyph, colors::color(colors::muted)).pixmap(52, 52));
    title_->setText(title);
    text_->setText(text);
}

void ListMessage::setAction(const QString& text, char16_t glyph, bool filled)
{
    action_->setText(text);
    // An invalid QVariant removes the property, which returns the button to its default style.
    action_->setProperty("variant", filled ? QVariant() : QVariant(QStringLiteral("text")));
    action_->setIcon(glyphIcon(glyph, colors::color(filled ? colors::white : colors::primary)));
    action_->setVisible(true);
    // Style sheet rules that depend on a property are not matched again when it changes, so the
    // button is unpolished and polished to take on the new variant.
    action_->style()->unpolish(action_);
    action_->style()->polish(action_);
}

void ListMessage::hideAction()
{
    action_->setVisible(false);
}

}  // namespace tillora
