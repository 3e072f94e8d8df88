#pragma once

#include <vector>

#include <QWidget>

#include "json/json.h"

namespace tillora {

// The plan's legend: a dot in each status's colour and its name, in reply
// order, wrapping when the width runs out. Takes no room without statuses.
class TableLegend : public QWidget {
    Q_OBJECT
public:
    TableLegend(const std::vector<Json>& statuses, double textScale, QWidget* parent = nullptr);

    // The names as shown, with their dots' colours.
    QStringList names() const;
    std::vector<QColor> colors() const { return colors_; }

private:
    QStringList names_;
    std::vector<QColor> colors_;
};

}  // namespace tillora
