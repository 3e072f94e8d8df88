/*
 * Pins down what a till may do once the central calls an update mandatory. The first two tests
 * hand UpdateSafetyGate::evaluate a stored start, a present time and a check result, and go to the
 * edges of two windows: 24 hours for the server's confirmation and 72 hours for the grace. The
 * fixture after them takes decisions through UpdateService, where the start comes from a file and
 * evaluating can also write or delete that file. The present time is passed in as a value, so the
 * expected instants are fixed.
 */
#include <gtest/gtest.h>

#include "data/diagnostics.h"
#include "data/updates/update_gate.h"
#include "data/updates/update_grace_store.h"
#include "data/updates/update_service.h"
#include "support/temp_support_folder.h"

using namespace tillora;
using namespace std::chrono_literals;

namespace {

using Outcome = UpdateCheckOutcome;
using Status = UpdateStatus;

// The instant that every expected time here is counted from. It is in UTC, so the machine's own
// zone does not shift the stored texts compared below.
const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

ReleaseInfo release15()
{
    return ReleaseInfo{QStringLiteral("1.0.1"), 15, {}};
}

// With the default current build 14, the release 15 is newer by one; passing 15 makes the same
// release not newer. receivedAt stays as none() leaves it, and the rows about the reply's arrival
// set it themselves.
UpdateCheckResult available(bool mandatory, std::optional<QDateTime> checkedAt, qint64 current = 14)
{
    UpdateCheckResult result = UpdateCheckResult::none(Outcome::updateAvailable, current);
    result.latest = release15();
    result.mandatory = mandatory;
    result.serverCheckedAt = checkedAt;
    return result;
}

// QDateTime adds milliseconds, so the span is negated: before(24h + 1ms) is 12:00 the day before,
// less one millisecond.
QDateTime before(std::chrono::milliseconds by)
{
    return kNow.addMSecs(-by.count());
}

// A mandatory update is confirmed by a server time at most 24 hours old and not ahead of the
// reference, both ends included. The reference is the reply's arrival when it is set, otherwise
// the present: a server time of +300 ms passes against an arrival at +400 ms, while +1400 ms does
// not. Without that confirmation the result is mandatoryUnverified, which has no end of grace and
// never blocks, even with a start 71 hours back.
TEST(UpdateSafetyGateTest, RuleAtTheEdgesOfTheWindowAndTheGrace)
{
    struct Case {
        const char* what;
        // Nothing here means that no period has begun; a confirmed mandatory update then counts
        // from the present and ends 72 hours after it.
        std::optional<QDateTime> graceStart;
        UpdateCheckResult result;
        Status status;
        // Start plus 72 hours, also when that is already past: a start 240 hours back ended 168
        // hours ago. The end itself counts as expired, so a start exactly 72 hours back gives kNow
        // and no longer allows sales, while 1 ms less is still within.
        std::optional<QDateTime> graceEndsAt;
        // A release is expected with the optional and the mandatory statuses. An available result
        // whose release is not newer turns into upToDate and drops the release.
        bool hasRelease;
    } cases[] = {
        {"a failed check", std::nullopt, UpdateCheckResult::none(Outcome::networkUnavailable, 14), Status::unknown, {},
         false},
        {"a misconfigured build", before(1h), UpdateCheckResult::none(Outcome::misconfigured, 14), Status::unknown, {},
         false},
        {"an unusable reply", std::nullopt, UpdateCheckResult::none(Outcome::invalidResponse, 14), Status::unknown, {},
         false},
        {"up to date", std::nullopt, UpdateCheckResult::none(Outcome::upToDate, 14), Status::upToDate, {}, false},
        {"nothing published", std::nullopt, UpdateCheckResult::none(Outcome::unsupportedPlatform, 14),
         Status::upToDate, {}, false},
        {"optional", std::nullopt, available(false, kNow), Status::optional, {}, true},
        {"a release that is not newer", std::nullopt, available(true, kNow, 15), Status::upToDate, {}, false},
        {"available without a release", std::nullopt,
         UpdateCheckResult{Outcome::updateAvailable, 14, std::nullopt, true, kNow}, Status::upToDate, {}, false},
        {"confirmed just now", std::nullopt, available(true, kNow), Status::mandatoryWithinGrace, kNow.addSecs(72 * 3600),
         true},
        {"confirmed exactly 24 hours back", std::nullopt, available(true, before(24h)), Status::mandatoryWithinGrace,
         kNow.addSecs(72 * 3600), true},
        {"24 hours and 1 ms back", std::nullopt, available(true, before(24h + 1ms)), Status::mandatoryUnverified, {},
         true},
        {"1 ms ahead of the till", std::nullopt, available(true, kNow.addMSecs(1)), Status::mandatoryUnverified, {},
         true},
        {"1 s ahead of the till", std::nullopt, available(true, kNow.addSecs(1)), Status::mandatoryUnverified, {}, true},
        {"the server's time falls within the trip", std::nullopt,
         [] {
             auto result = available(true, kNow.addMSecs(300));
             result.receivedAt = kNow.addMSecs(400);
             return result;
         }(),
         Status::mandatoryWithinGrace, kNow.addSecs(72 * 3600), true},
        {"1 s ahead of the reply's arrival", std::nullopt,
         [] {
             auto result = available(true, kNow.addMSecs(1400));
             result.receivedAt = kNow.addMSecs(400);
             return result;
         }(),
         Status::mandatoryUnverified, {}, true},
        {"24 hours before the reply's arrival", std::nullopt,
         [] {
             auto result = available(true, before(24h).addMSecs(400));
             result.receivedAt = kNow.addMSecs(400);
             return result;
         }(),
         Status::mandatoryWithinGrace, kNow.addSecs(72 * 3600), true},
        {"no server time", before(71h), available(true, std::nullopt), Status::mandatoryUnverified, {}, true},
        {"started 71 hours back", before(71h), available(true, kNow), Status::mandatoryWithinGrace, kNow.addSecs(3600),
         true},
        {"started 72 hours less 1 ms back", before(72h - 1ms), available(true, kNow), Status::mandatoryWithinGrace,
         kNow.addMSecs(1), true},
        {"started exactly 72 hours back", before(72h), available(true, kNow), Status::mandatoryGraceExpired, kNow, true},
        {"started 10 days back", before(240h), available(true, kNow), Status::mandatoryGraceExpired,
         before(168h), true},
        {"a start in another zone's time", before(71h).toOffsetFromUtc(5 * 3600), available(true, kNow),
         Status::mandatoryWithinGrace, kNow.addSecs(3600), true},
    };
    for (const auto& c : cases) {
        const UpdateGateDecision decision = UpdateSafetyGate::evaluate(c.graceStart, kNow, c.result);
        EXPECT_EQ(decision.status, c.status) << c.what;
        // The decision carries the time it was taken, not the server's time, even in rows where
        // the two differ.
        EXPECT_EQ(decision.checkedAt, kNow) << c.what;
        // QDateTime compares instants, so the row whose start is written at UTC+5 still matches an
        // end given in UTC.
        EXPECT_EQ(decision.graceEndsAt, c.graceEndsAt) << c.what;
        EXPECT_EQ(decision.latest.has_value(), c.hasRelease) << c.what;
        // Only the expired grace blocks; unknown and unverified results let the till go on.
        EXPECT_EQ(decision.allows(), c.status != Status::mandatoryGraceExpired) << c.what;
    }
}

TEST(UpdateSafetyGateTest, RemainingGraceIsWhatWasLeftAtTheDecision)
{
    // Starts the period the given span before kNow with a fresh confirmation, so what remains is
    // 72 hours less that span.
    const auto remaining = [](std::chrono::milliseconds startedBack) {
        return UpdateSafetyGate::evaluate(before(startedBack), kNow, available(true, kNow)).remainingGrace();
    };
    EXPECT_EQ(remaining(71h), std::optional(std::chrono::milliseconds(1h)));
    EXPECT_EQ(remaining(1min), std::optional(std::chrono::milliseconds(72h - 1min)));
    // The period ended 8 hours ago, yet the rest is held at zero and does not go negative.
    EXPECT_EQ(remaining(80h), std::optional(0ms));
    // Without a grace period there is no remaining time at all, which is a different answer from
    // zero.
    EXPECT_EQ(UpdateSafetyGate::evaluate(std::nullopt, kNow, available(false, kNow)).remainingGrace(), std::nullopt);
}

// The service over the grace file: a story of its own per row.
class UpdateServiceEvaluateTest : public ::testing::Test {
protected:
    // The folder member is built before SetUp runs, so the support folder is already decided when
    // the diagnostics start and the log lands where graceNotes() looks for it.
    void SetUp() override
    {
        Diagnostics::resetForTesting();
        Diagnostics::init();
    }
    // Runs before the members are destroyed, so the diagnostics are reset while the folder object
    // still exists.
    void TearDown() override { Diagnostics::resetForTesting(); }

    std::optional<QByteArray> graceFile() const { return folder.contents(QString::fromLatin1(UpdateGraceStore::kFileName)); }
    // Counts over the whole log, and a log that does not exist counts as zero. The log grows from
    // row to row, so a caller has to take the difference around the call it is interested in.
    int graceNotes() const
    {
        return int(QString::fromUtf8(folder.contents(QStringLiteral("tillora-diagnostics.log")).value_or(QByteArray()))
                       .count(QStringLiteral("update-gate: mandatory update noticed, grace period started")));
    }

    test::DecidedSupportFolder folder;
    UpdateService service{nullptr, QStringLiteral("https://central.example/api/v1")};
};

TEST_F(UpdateServiceEvaluateTest, GraceFileAcrossResults)
{
    // 13:00 on the 7th is 71 hours before kNow, which leaves one hour of grace.
    const QByteArray started71 = R"({"started_at":"2026-03-07T13:00:00.000Z","for_build":14})";
    // The exact text the service writes for a period begun at kNow, milliseconds and Z included;
    // the rows compare it byte for byte.
    const QByteArray startedNow = R"({"started_at":"2026-03-10T12:00:00.000Z","for_build":14})";
    struct Case {
        const char* what;
        std::optional<QByteArray> before;  // nothing: no file
        UpdateCheckResult result;
        Status status;
        std::optional<QDateTime> graceEndsAt;
        // A start that is kept is not rewritten: the rows with "12:00:00Z" and with "+03:00"
        // expect their own spelling back, not the service's. Nothing here means the file must be
        // gone.
        std::optional<QByteArray> after;
        // One note goes with each new period, so the rows expecting 1 are the ones that end with
        // startedNow.
        int notes;
    } cases[] = {
        {"first confirmation starts the period", std::nullopt, available(true, kNow), Status::mandatoryWithinGrace,
         kNow.addSecs(72 * 3600), startedNow, 1},
        {"a stored start is kept", started71, available(true, kNow), Status::mandatoryWithinGrace, kNow.addSecs(3600),
         started71, 0},
        {"a start 72 hours back has run out", R"({"started_at":"2026-03-07T12:00:00Z","for_build":14})",
         available(true, kNow), Status::mandatoryGraceExpired, kNow,
         R"({"started_at":"2026-03-07T12:00:00Z","for_build":14})", 0},
        {"unverified leaves the file", started71, available(true, std::nullopt), Status::mandatoryUnverified, {},
         started71, 0},
        {"unverified starts nothing", std::nullopt, available(true, before(25h)), Status::mandatoryUnverified, {},
         std::nullopt, 0},
        {"a failed check deletes it", started71, UpdateCheckResult::none(Outcome::networkUnavailable, 14),
         Status::unknown, {}, std::nullopt, 0},
        {"an optional update deletes it", started71, available(false, kNow), Status::optional, {}, std::nullopt, 0},
        {"up to date deletes it", started71, UpdateCheckResult::none(Outcome::upToDate, 14), Status::upToDate, {},
         std::nullopt, 0},
        {"another build's file goes, and a new period starts",
         R"({"started_at":"2026-03-01T12:00:00.000Z","for_build":13})", available(true, kNow),
         Status::mandatoryWithinGrace, kNow.addSecs(72 * 3600), startedNow, 1},
        {"another build's file goes on any result", R"({"started_at":"2026-03-01T12:00:00.000Z","for_build":"14"})",
         UpdateCheckResult::none(Outcome::upToDate, 14), Status::upToDate, {}, std::nullopt, 0},
        {"an unreadable start is replaced", R"({"started_at":"soon","for_build":14})", available(true, kNow),
         Status::mandatoryWithinGrace, kNow.addSecs(72 * 3600), startedNow, 1},
        {"a file that is not JSON is replaced", "{started", available(true, kNow), Status::mandatoryWithinGrace,
         kNow.addSecs(72 * 3600), startedNow, 1},
        {"a start in a local time", R"({"started_at":"2026-03-07T16:00:00+03:00","for_build":14})",
         available(true, kNow), Status::mandatoryWithinGrace, kNow.addSecs(3600),
         R"({"started_at":"2026-03-07T16:00:00+03:00","for_build":14})", 0},
    };
    for (const auto& c : cases) {
        // The folder is shared by the rows, so a file left by the row before would otherwise serve
        // as this row's stored start.
        QFile::remove(folder.filePath(QString::fromLatin1(UpdateGraceStore::kFileName)));
        if (c.before)
            folder.write(QString::fromLatin1(UpdateGraceStore::kFileName), *c.before);
        const int notesBefore = graceNotes();
        // Does two things at once: it returns the decision and brings the grace file in line with
        // it, which is why the file is read only afterwards.
        const UpdateGateDecision decision = service.evaluate(c.result, kNow);
        EXPECT_EQ(decision.status, c.status) << c.what;
        EXPECT_EQ(decision.graceEndsAt, c.graceEndsAt) << c.what;
        EXPECT_EQ(graceFile(), c.after) << c.what;
        EXPECT_EQ(graceNotes() - notesBefore, c.notes) << c.what;
    }
}

}  // namespace
