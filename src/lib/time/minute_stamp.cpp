/*
 * Converts to local time once and takes both date and clock from that one value, so they agree
 * around midnight; seconds are dropped, not rounded.
 */
#include "time/minute_stamp.h"

#include "time/iso_date_time.h"

namespace tillora {

QString localMinuteStamp(const QDateTime& time)
{
    const QDateTime local = time.toLocalTime();
    const QDate date = local.date();
    const QTime clock = local.time();
    return QString::number(date.year()) + u'-' + twoDigits(date.month()) + u'-' + twoDigits(date.day()) + u' ' +
           twoDigits(clock.hour()) + u':' + twoDigits(clock.minute());
}

}  // namespace tillora
