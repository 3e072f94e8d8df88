#pragma once

#include <QLabel>

#include "ui/tillora_type.h"

namespace tillora {

// A label that shows `text` as plain text (never as markup) in `style`.
inline QLabel* makeStyledLabel(const QString& text, const TextStyle& style, const QString& objectName = {})
{
    auto* label = new QLabel(text);
    if (!objectName.isEmpty())
        label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    style.applyTo(label);
    return label;
}

}  // namespace tillora
