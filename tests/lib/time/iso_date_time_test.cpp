#include <gtest/gtest.h>

#include <optional>

#include "time/iso_date_time.h"

using namespace tillora;

// Every form the cloud and the database write, and those only the general
// reader takes, read to the same parts.
TEST(IsoDateTimeTest, TextsReadToTheirDateTimeAndZone)
{
    const struct {
        const char* text;
        std::optional<QTime> time;  // nothing: the text does not read
        std::optional<int> offset;
        QDate date = QDate(2025, 3, 1);
    } cases[] = {
        {"2025-03-01T14:05:09.120Z", QTime(14, 5, 9, 120), 0},
        {"2025-03-01T14:05:09.120 +03:00", QTime(14, 5, 9, 120), 10800},
        {"2025-03-01T14:05:09.123456Z", QTime(14, 5, 9, 123), 0},
        {"2025-03-01T14:05:09.5z", QTime(14, 5, 9, 500), 0},
        {"2025-03-01 14:05:09,25", QTime(14, 5, 9, 250), std::nullopt},
        {"2025-03-01T14:05:09", QTime(14, 5, 9), std::nullopt},
        {"2025-03-01T14:05:09+03:00", QTime(14, 5, 9), 10800},
        {"2025-03-01T14:05:09-0330", QTime(14, 5, 9), -(3 * 3600 + 30 * 60)},
        {"2025-03-01T14:05:09+03", QTime(14, 5, 9), 10800},
        {"2025-03-01T14:05:09 -05:00", QTime(14, 5, 9), -18000},
        // Only the general reader's:
        {"  2025-03-01T14:05:09Z  ", QTime(14, 5, 9), 0},
        {"2025-03-01T14:05", QTime(14, 5), std::nullopt},
        {"2025-03-01", QTime(0, 0), std::nullopt},
        {"+12025-03-01T00:00:00Z", QTime(0, 0), 0, QDate(12025, 3, 1)},
        // Not dates:
        {"2025-13-01T14:05:09Z", std::nullopt, std::nullopt},
        {"2025-03-01T14:05:09+03:75", std::nullopt, std::nullopt},
        {"2025-03-01T14:05:09.Z", std::nullopt, std::nullopt},
        {"2025-03-01T14:05:09+", std::nullopt, std::nullopt},
        {"2025-03-01T14:05:09 x", std::nullopt, std::nullopt},
        {"soon", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parts = parseIsoDateTimeParts(QString::fromLatin1(c.text));
        ASSERT_EQ(parts.has_value(), c.time.has_value());
        if (!parts)
            continue;
        EXPECT_EQ(parts->date, c.date);
        EXPECT_EQ(parts->time, *c.time);
        EXPECT_EQ(parts->offsetSeconds, c.offset);
    }
}

TEST(IsoDateTimeTest, TextsAreWrittenWithMillisecondsAndTheirZone)
{
    const QDate date(2025, 3, 1);
    const QTime time(4, 5, 9, 7);
    EXPECT_EQ(isoText(date, time, std::nullopt), QStringLiteral("2025-03-01T04:05:09.007Z"));
    EXPECT_EQ(isoText(date, time, 10800), QStringLiteral("2025-03-01T04:05:09.007 +03:00"));
    EXPECT_EQ(isoText(date, time, -(9 * 3600 + 30 * 60)), QStringLiteral("2025-03-01T04:05:09.007 -09:30"));
    EXPECT_EQ(isoText(QDate(12025, 1, 2), time, std::nullopt), QStringLiteral("12025-01-02T04:05:09.007Z"));
    EXPECT_EQ(utcIsoText(QDateTime(date, time, Qt::OffsetFromUTC, 3600)), QStringLiteral("2025-03-01T03:05:09.007Z"));
    // What is written reads back as it was.
    const auto back = parseIsoDateTimeParts(isoText(date, time, 10800));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->time, time);
    EXPECT_EQ(back->offsetSeconds, 10800);
}
