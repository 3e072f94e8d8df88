/*
 * Sorts failures into expected ones, such as being offline, a bad reply or a database error, and
 * faults of the program, and checks that only the faults are logged. For each case it makes the
 * exception, asks isExpectedFailure, then passes it to recordUnexpected and compares the log
 * before and after.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "async/manual_clock.h"
#include "data/diagnostics.h"
#include "data/expected_failure.h"
#include "data/remote/api_exception.h"
#include "data/remote/page.h"
#include "data/repositories/cloud_values.h"
#include "data/support_root.h"
#include "files/file_error.h"
#include "json/json.h"
#include "sql/sql_error.h"
#include "support/temp_support_folder.h"

using namespace tillora;

// A step whose failure is swallowed by design still tells a fault of the
// program apart from being offline, and logs only the fault, under its tag.
TEST(ExpectedFailureTest, OnlyFaultsOfTheProgramReachTheLog)
{
    // No fixture does the reset here, so the test clears the shared diagnostics state itself, at
    // the start and at the end.
    Diagnostics::resetForTesting();
    ManualClock clock{QDateTime(QDate(2026, 3, 5), QTime(14, 7, 9, 123))};
    test::DecidedSupportFolder folder;
    Diagnostics::init();
    const struct {
        const char* what;
        std::function<std::exception_ptr()> error;
        bool expected;
    } cases[] = {
        {"offline", [] { return std::make_exception_ptr(ApiException(ApiErrorKind::network, "Network unavailable")); }, true},
        {"refused", [] { return std::make_exception_ptr(ApiException(ApiErrorKind::http, "No", 422)); }, true},
        {"reply shape", [] { return std::make_exception_ptr(ReplyShapeError("items are not a list")); }, true},
        {"cloud value", [] { return std::make_exception_ptr(CloudValueError("\"id\" is not a number")); }, true},
        {"database", [] { return std::make_exception_ptr(sql::SqlError(10, "disk I/O error")); }, true},
        {"stored value", [] { return std::make_exception_ptr(sql::SqlReadError("column \"name\" holds NULL")); }, true},
        {"closed", [] { return std::make_exception_ptr(sql::SqlClosedError()); }, true},
        {"file", [] { return std::make_exception_ptr(FileError("/tmp/x.png", "cannot be read")); }, true},
        {"no folder", [] { return std::make_exception_ptr(SupportRootBlockedException(SupportRootDecision{})); }, true},
        {"logic", [] { return std::make_exception_ptr(std::logic_error("holder read before it was set")); }, false},
        {"json", [] {
             // Looking up a key in an array makes the JSON library throw its own type, and that
             // counts as a fault, while the program's ReplyShapeError for an unsuitable reply does
             // not.
             try {
                 (void)Json::parse("[1]").at("id");
             } catch (...) {
                 return std::current_exception();
             }
             return std::exception_ptr();
         }, false},
        {"not even an exception", [] { return std::make_exception_ptr(42); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::exception_ptr error = c.error();
        EXPECT_EQ(isExpectedFailure(error), c.expected);
        // The log is one file for the whole loop, so each case looks only at what it added. A
        // missing file counts as empty, as it is until the first fault.
        const QByteArray before = folder.contents(QStringLiteral("tillora-diagnostics.log")).value_or(QByteArray());
        recordUnexpected(error, QStringLiteral("sync:customers"));
        const QByteArray after = folder.contents(QStringLiteral("tillora-diagnostics.log")).value_or(QByteArray());
        if (c.expected) {
            EXPECT_EQ(after, before);
        } else {
            // Entries are added at the end, so cutting off the old length leaves just the new one.
            const QString added = QString::fromUtf8(after.mid(before.size()));
            EXPECT_TRUE(added.startsWith(QStringLiteral("--- 2026-03-05T14:07:09.123 ")));
            EXPECT_TRUE(added.section(u'\n', 0, 0).endsWith(QStringLiteral(" sync:customers")));
        }
    }
    Diagnostics::resetForTesting();
}
