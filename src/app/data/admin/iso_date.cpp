/*
 * Formats a date from zero-padded numbers, so 5 March 987 gives "0987-03-05".
 */
#include "data/admin/iso_date.h"

namespace tillora {

QString _iso(const QDate& date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

}  // namespace tillora
