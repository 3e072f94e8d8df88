#pragma once

#include <QDateTime>
#include <QString>

namespace tillora {

// The time in the machine's local time to the minute, "2024-03-07 09:05":
// the year, then month, day, hour and minute each in two digits. How the
// edge window dates a paired tablet and an offline receipt its sale.
QString localMinuteStamp(const QDateTime& time);

}  // namespace tillora
