/*
 * Builds the small widgets and layout helpers that the product form is put together from. The
 * factory functions return parentless widgets, so whoever receives one takes ownership, usually by
 * adding it to a layout. Texts are mostly left blank here: captions and titles come back through
 * out-pointers or members, to be filled in later, and the stored bindings can set them again for
 * another language. Two classes keep behaviour after construction: one switches its fields between
 * a row and a column, the other shows or clears an input's error.
 */
#include "ui/admin/product/product_layout.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "data/l10n/app_localizations.h"
#include "ui/theme_colors.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

// Runs the bindings in stored order and keeps them, so it can be called again at each language
// change; whatever a binding captured must still be alive then.
void ProductTexts::apply(const AppLocalizations& l10n) const
{
    for (const auto& binding : bindings_)
        binding(l10n);
}

ResponsivePair::ResponsivePair(std::initializer_list<QWidget*> fields, bool wide, QWidget* parent)
    : QWidget(parent), layout_(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(12);
    // Equal stretch gives the fields equal shares of the width in a row, and top alignment keeps
    // them level when one grows taller, for instance by showing an error.
    for (QWidget* field : fields)
        layout_->addWidget(field, 1, Qt::AlignTop);
    setWide(wide);
}

void ResponsivePair::setWide(bool wide)
{
    layout_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

FieldBlock::FieldBlock(QWidget* input, QWidget* parent)
    : QWidget(parent), caption_(new QLabel), input_(input), message_(new QLabel)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    caption_->setStyleSheet(QStringLiteral("color:#5B5D75;font-size:13px;font-weight:600;"));
    layout->addWidget(caption_);
    layout->addWidget(input_);
    message_->setStyleSheet(QStringLiteral("color:#D03B3B;font-size:12px;"));
    message_->setWordWrap(true);
    message_->hide();
    layout->addWidget(message_);
    if (input_)
        caption_->setBuddy(input_);
}

void FieldBlock::setMessage(const QString& message)
{
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
    // A style sheet rule that selects on a dynamic property is not re-evaluated when the property
    // changes, so the input is unpolished and polished again. An empty message sets the property
    // to false and hides the label.
    if (input_) {
        input_->setProperty("error", !message.isEmpty());
        input_->style()->unpolish(input_);
        input_->style()->polish(input_);
    }
}

QWidget* productSectionHeader(char16_t glyph, QLabel** title, QLabel** subtitle)
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* icon = glyphLabel(glyph, 22, colors::color(colors::primary));
    icon->setFixedSize(36, 36);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("background:#EEF0FF;border-radius:10px;"));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    *title = new QLabel;
    (*title)->setStyleSheet(QStringLiteral("font-size:16px;font-weight:600;color:#0E1030;"));
    *subtitle = new QLabel;
    (*subtitle)->setStyleSheet(QStringLiteral("font-size:13px;color:#5B5D75;"));
    (*subtitle)->setWordWrap(true);
    texts->addWidget(*title);
    texts->addWidget(*subtitle);
    // Only here do both labels get the header as their parent, because the nested layout had no
    // widget until now.
    row->addLayout(texts, 1);
    return header;
}

QLineEdit* productLine(const QString& name, bool rightToLeft)
{
    auto* input = new QLineEdit;
    input->setObjectName(name);
    if (rightToLeft)
        input->setLayoutDirection(Qt::RightToLeft);
    return input;
}

QLineEdit* productDecimal(const QString& name)
{
    auto* input = productLine(name);
    // This only steers on-screen keyboards; it does not validate, so the text may still not be a
    // number.
    input->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    return input;
}

QToolButton* productRemoveButton(const QString& name)
{
    auto* button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(glyphIcon(glyphs::deleteOutline, colors::color(colors::error)));
    button->setIconSize(QSize(20, 20));
    button->setFixedSize(40, 40);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QFrame* productEmptyBox(char16_t glyph, QLabel** text, QWidget* button)
{
    auto* box = new QFrame;
    box->setProperty("tilloraRole", QStringLiteral("rowCard"));
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(16, 12, 12, 12);
    row->setSpacing(12);
    row->addWidget(glyphLabel(glyph, 22, colors::color(colors::muted)));
    *text = new QLabel;
    (*text)->setStyleSheet(QStringLiteral("color:#5B5D75;"));
    (*text)->setWordWrap(true);
    row->addWidget(*text, 1);
    if (button)
        row->addWidget(button);
    return box;
}

QPushButton* productAddButton(const QString& name)
{
    auto* button = new QPushButton;
    button->setObjectName(name);
    button->setProperty("variant", QStringLiteral("text"));
    button->setIcon(glyphIcon(glyphs::add, colors::color(colors::primary)));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

void retireWidget(QWidget* widget)
{
    if (!widget)
        return;
    // Hidden first, since a widget without a parent would be a window of its own. Deletion waits
    // for the event loop, so a widget can be retired from its own signal handler.
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void clearGrid(QGridLayout* grid)
{
    // Items move up after each take, so index 0 works until the grid is empty and null ends the
    // loop. Only the layout items are deleted; the widgets stay alive under their parent, to be
    // placed again or retired.
    while (QLayoutItem* item = grid->takeAt(0))
        delete item;
}

}  // namespace tillora
