#pragma once

#include <QDate>
#include <QString>

namespace tillora {

// A date without a time as the cloud takes it: four-digit year, two-digit
// month and day, joined by "-" (2025-03-05).
QString _iso(const QDate& date);

}  // namespace tillora
