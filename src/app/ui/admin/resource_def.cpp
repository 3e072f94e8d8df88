/*
 * Works out a resource's singular title and whether it can be written, and makes the widgets that
 * stand at a list row's end, each a new child of the given parent.
 */
#include "ui/admin/resource_def.h"

#include <QLabel>

#include "data/admin/row_text.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/tilo_status_chip.h"

namespace tillora {

QString ResourceDef::singular() const
{
    if (title.endsWith(u's'))
        return title.chopped(1);
    return title;
}

bool ResourceDef::canWrite() const
{
    return !fields.empty();
}

TiloStatusChip* activeChip(bool flag, QWidget* parent)
{
    return flag ? new TiloStatusChip(QStringLiteral("Active"), TiloTone::success, std::nullopt, parent)
                : new TiloStatusChip(QStringLiteral("Inactive"), TiloTone::neutral, std::nullopt, parent);
}

QWidget* _active(QWidget* parent, const Json& row)
{
    return activeChip(fbool(row), parent);
}

RowTrailing trailingText(RowText text)
{
    // The returned function owns the moved-in reader, so it can run after trailingText() has
    // ended. `text` must hold a callable: calling an empty std::function throws.
    return [text = std::move(text)](QWidget* parent, const Json& row) -> QWidget* {
        auto* label = new QLabel(text(row), parent);
        label->setObjectName(QStringLiteral("resource_trailing_text"));
        label->setTextFormat(Qt::PlainText);  // cloud data, never markup
        TilloraType::text({.color = colors::color(colors::muted), .size = 13}).applyTo(label);
        return label;
    };
}

}  // namespace tillora
