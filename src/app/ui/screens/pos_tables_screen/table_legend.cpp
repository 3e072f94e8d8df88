/*
 * Builds the legend once, in the constructor, as one dot and label pair per status inside a
 * wrapping flow layout. The same pass records each name and colour, so index i in names() and
 * colors() means the same entry.
 */
#include "ui/screens/pos_tables_screen/table_legend.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>

#include "ui/screens/pos_tables_screen/table_status.h"
#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/tilo_dot.h"

namespace tillora {

TableLegend::TableLegend(const std::vector<Json>& statuses, double textScale, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("table_legend"));
    auto* flow = new FlowLayout(this, 14);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const Json& status : statuses) {
        const QColor color = tables::statusColor(status);
        const QString name = jsonText(jsonMember(status, "name"));
        auto* entry = new QWidget;
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(6);
        row->addWidget(new TiloDot(color, 10), 0, Qt::AlignVCenter);
        auto* label = new QLabel(name);
        // Names come from the reply, so markup in them is shown literally.
        label->setTextFormat(Qt::PlainText);
        // A text scale below 1 leaves the size at 13; 1.5 gives 19.5.
        TilloraType::text({.color = colors::color(colors::muted), .size = 13 * std::max(1.0, textScale), .weight = 500}).applyTo(label);
        row->addWidget(label);
        flow->addWidget(entry);
        names_.append(name);
        colors_.push_back(color);
    }
    // A hidden widget is skipped by its parent's layout.
    setVisible(!statuses.empty());
}

QStringList TableLegend::names() const
{
    return names_;
}

}  // namespace tillora
