#pragma once

#include <optional>

#include <QColor>
#include <QString>

class QPushButton;

namespace tillora {

// A filter chip of a chip row: a pill, ink-filled with a check mark while
// selected, else white with a thin border and, when given, a small dot in
// `dot` before the label.
QPushButton* makeChoiceChip(const QString& label, bool selected, std::optional<QColor> dot = std::nullopt);

}  // namespace tillora
