/*
 * Puts a small language tag in front of a text input, with directions set explicitly so that the
 * page's own does not pass down.
 */
#include "ui/admin/lang_tag.h"

#include <QHBoxLayout>
#include <QLineEdit>

#include "ui/theme_colors.h"
#include "ui/tillora_type.h"

namespace tillora {

LangTag::LangTag(const QString& tag, QWidget* parent) : QLabel(tag, parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    setFixedWidth(40);
    // Without this the tag would inherit right to left from an Arabic row.
    setLayoutDirection(Qt::LeftToRight);
    TilloraType::text({.color = colors::color(colors::muted), .size = 12, .weight = 600}).applyTo(this);
}

QWidget* languageInputRow(QLineEdit* input, const QString& tag, bool rightToLeft, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    input->setLayoutDirection(row->layoutDirection());
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Added first, so it stands at the right edge in a right-to-left row.
    layout->addWidget(new LangTag(tag));
    layout->addWidget(input, 1);
    return row;
}

}  // namespace tillora
