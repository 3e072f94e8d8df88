/*
 * Builds a row of two labels, the value beside its caption, and names both after the row:
 * "edge_detail_port" gives "edge_detail_port_label" and "edge_detail_port_value". The texts start
 * empty and come from setTexts(), which can be called again whenever the value or the language
 * changes.
 */
#include "edge/window/edge_fact.h"

#include <QHBoxLayout>
#include <QLabel>

#include "edge/window/edge_theme.h"
#include "ui/theme_colors.h"

namespace tillora {

EdgeFact::EdgeFact(const QString& objectName, Face face, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectName);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    label_ = new QLabel;
    label_->setObjectName(objectName + QStringLiteral("_label"));
    // The same width in each row lines the values up in one column; a longer label wraps instead
    // of widening it.
    label_->setFixedWidth(edge_theme::kFactLabelWidth);
    label_->setWordWrap(true);
    label_->setFont(edge_theme::body(14));
    edge_theme::setTextColor(label_, colors::muted);
    value_ = new QLabel;
    value_->setObjectName(objectName + QStringLiteral("_value"));
    // Shows the value exactly as given, even if it looks like markup.
    value_->setTextFormat(Qt::PlainText);
    value_->setWordWrap(true);
    value_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Numbers, ids and addresses read left to right in either language;
    // the value still starts where the reading does.
    value_->setLayoutDirection(Qt::LeftToRight);
    value_->setFont(face == Face::monospace ? edge_theme::monospace(13) : edge_theme::body(14, 500));
    edge_theme::setTextColor(value_, colors::ink);
    // Top alignment keeps the label beside the first line of a value that wraps.
    layout->addWidget(label_, 0, Qt::AlignTop);
    layout->addWidget(value_, 1);
}

void EdgeFact::setTexts(const QString& label, const QString& value)
{
    label_->setText(label);
    value_->setText(value);
}

QString EdgeFact::label() const
{
    return label_->text();
}

QString EdgeFact::value() const
{
    return value_->text();
}

}  // namespace tillora
