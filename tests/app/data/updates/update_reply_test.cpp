/*
 * Checks how an answer from the central becomes an UpdateCheckResult, without any network.
 * ReleaseInfo::tryParse is tested alone first, as it decides which releases are usable at all;
 * HttpUpdateRepository::interpret is then given a status, a parsed reply and the running build.
 * The fixture also reads the diagnostics log, since interpret leaves a note there for most of the
 * reply shapes. Its count of notes already seen carries over between calls, so takeNotes() has to
 * be called once for each reply to keep their notes apart.
 */
#include <gtest/gtest.h>

#include "data/diagnostics.h"
#include "data/updates/http_update_repository.h"
#include "data/updates/release_info.h"
#include "support/scoped_time_zone.h"
#include "support/temp_support_folder.h"

using namespace tillora;

namespace {

using Outcome = UpdateCheckOutcome;

class UpdateReplyTest : public ::testing::Test {
protected:
    // The diagnostics are shared by the whole process, so they are reset before they start and
    // again after the test; otherwise notes could mix with those of another test.
    void SetUp() override
    {
        Diagnostics::resetForTesting();
        Diagnostics::init();
    }
    void TearDown() override { Diagnostics::resetForTesting(); }

    // The notes written since the last call, one per entry.
    QStringList takeNotes()
    {
        // A log that has not been written yet reads as empty text, which gives no notes.
        const QString text =
            QString::fromUtf8(folder.contents(QStringLiteral("tillora-diagnostics.log")).value_or(QByteArray()));
        QStringList notes;
        const QStringList lines = text.split(u'\n');
        // An entry is a header line starting with "--- " and ending in " note", with its text on
        // the next line. Stopping one line early keeps lines[i + 1] inside the list when a header
        // comes last.
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            if (lines[i].startsWith(QLatin1String("--- ")) && lines[i].endsWith(QLatin1String(" note")))
                notes << lines[i + 1];
        }
        // The log is read from its start each time, so the notes already handed out are skipped by
        // count. With 3 seen and 4 in the log, only the fourth is returned; with nothing new the
        // list is empty.
        const QStringList fresh = notes.mid(seen_);
        seen_ = notes.size();
        return fresh;
    }

    test::DecidedSupportFolder folder;
    // Counts notes, not lines of the log.
    qsizetype seen_ = 0;
};

// A build number may be a number or a text holding a whole number, with spaces around it allowed.
// A fraction in a number is cut off, so 15.9 gives 15 and 0.7 gives 0, which is refused like any
// build below 1; the text "15.5" is refused outright. The version must be a text that is not blank
// after trimming.
TEST(ReleaseInfoTest, ParsesOnlyUsableReleases)
{
    struct Case {
        const char* value;
        std::optional<qint64> build;  // nothing: no release
        // The default lets a row give just the reply and the build; the spaces around the version
        // in the second row are expected to be gone.
        const char* version = "1.0.1";
    } cases[] = {
        {R"({"version":"1.0.1","build_number":15})", 15},
        {R"({"version":"  1.0.1 ","build_number":15})", 15},
        {R"({"version":"1.0.1","build_number":"15"})", 15},
        {R"({"version":"1.0.1","build_number":" 15 "})", 15},
        {R"({"version":"1.0.1","build_number":15.0})", 15},
        {R"({"version":"1.0.1","build_number":15.9})", 15},
        {R"({"version":"1.0.1","build_number":"15.5"})", std::nullopt},
        {R"({"version":"1.0.1","build_number":0})", std::nullopt},
        {R"({"version":"1.0.1","build_number":-3})", std::nullopt},
        {R"({"version":"1.0.1","build_number":0.7})", std::nullopt},
        {R"({"version":"1.0.1","build_number":1e300})", std::nullopt},
        {R"({"version":"1.0.1","build_number":true})", std::nullopt},
        {R"({"version":"1.0.1","build_number":null})", std::nullopt},
        {R"({"version":"1.0.1"})", std::nullopt},
        {R"({"version":"   ","build_number":15})", std::nullopt},
        {R"({"version":101,"build_number":15})", std::nullopt},
        {R"({"build_number":15})", std::nullopt},
        {R"(["1.0.1",15])", std::nullopt},
        {R"("1.0.1+15")", std::nullopt},
        {R"(null)", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto release = ReleaseInfo::tryParse(Json::parse(c.value));
        // Has to stop the test on a mismatch, because the lines below read both optionals.
        ASSERT_EQ(release.has_value(), c.build.has_value()) << c.value;
        // Past the check above, a missing release means that the row expected none.
        if (!release)
            continue;
        EXPECT_EQ(release->buildNumber, *c.build) << c.value;
        EXPECT_EQ(release->version, QString::fromLatin1(c.version)) << c.value;
        // The full form joins the trimmed version and the parsed build with a plus sign, so "15"
        // as text and 15.9 both end in +15.
        EXPECT_EQ(release->full(), QStringLiteral("1.0.1+15")) << c.value;
    }
}

TEST(ReleaseInfoTest, ReleaseNotesKeepTextsAndSkipNulls)
{
    // Puts the value into a reply that is otherwise valid and reads the release without a check,
    // so release notes of a wrong shape must not make the release itself unusable.
    const auto notes = [](const char* value) {
        return ReleaseInfo::tryParse(Json::parse(QByteArray(R"({"version":"2","build_number":16,"release_notes":)") +
                                                 value + "}"))
            ->releaseNotes;
    };
    using Notes = std::map<QString, QString>;
    // Null entries are left out, while a value that is not a text is kept in its written form: 7
    // becomes "7".
    EXPECT_EQ(notes(R"({"en":"Faster","ar":"أسرع","fr":null,"de":7})"),
              (Notes{{"en", "Faster"}, {"ar", QStringLiteral("أسرع")}, {"de", "7"}}));
    // Notes that are not an object give an empty map, even when they are a readable text.
    EXPECT_EQ(notes(R"("Faster")"), Notes{});
    EXPECT_EQ(notes(R"(["Faster"])"), Notes{});
    EXPECT_EQ(notes("null"), Notes{});
}

// The status is judged before the reply: 204 means nothing is published, and the other statuses
// tried besides 200 are invalid whatever they carry. With 200 the reply needs an object under
// "body". The flags count only as JSON true, not as the text "true".
TEST_F(UpdateReplyTest, ReplyShapes)
{
    const auto wrap = [](const char* body) { return QByteArray(R"({"body":)") + body + "}"; };
    struct Case {
        const char* what;
        int status;
        QByteArray reply;  // empty: no body
        Outcome outcome;
        // The server's current_build when it is a number, otherwise the running build 14. It also
        // decides what is newer: a server that says 15 and offers 15 yields upToDate.
        qint64 currentBuild;
        std::optional<qint64> latest;
        // Stays false when the offer is ignored, even though the reply said mandatory.
        bool mandatory;
        // Empty means that no note may be written, which is the case for an ordinary "nothing
        // newer" answer.
        QString note;
    } cases[] = {
        {"204", 204, "", Outcome::unsupportedPlatform, 14, {}, false,
         "update-check: no releases published for this platform"},
        {"a newer build", 200,
         wrap(R"({"update_available":true,"mandatory":true,"current_build":14,"latest":{"version":"1.0.1","build_number":15}})"),
         Outcome::updateAvailable, 14, 15, true, "update-check: build 15 available (running 14)"},
        {"mandatory as text is not mandatory", 200,
         wrap(R"({"update_available":true,"mandatory":"true","latest":{"version":"1.0.1","build_number":15}})"),
         Outcome::updateAvailable, 14, 15, false, "update-check: build 15 available (running 14)"},
        {"available as text is not available", 200,
         wrap(R"({"update_available":"true","latest":{"version":"1.0.1","build_number":15}})"), Outcome::upToDate, 14,
         {}, false, ""},
        {"nothing newer", 200, wrap(R"({"update_available":false,"current_build":14})"), Outcome::upToDate, 14, {},
         false, ""},
        {"not wrapped in body", 200, R"({"update_available":true,"latest":{"version":"1.0.1","build_number":15}})",
         Outcome::invalidResponse, 14, {}, false, "update-check: unrecognised response shape"},
        {"body not an object", 200, R"({"body":[1]})", Outcome::invalidResponse, 14, {}, false,
         "update-check: unrecognised response shape"},
        {"a list", 200, R"([{"body":{}}])", Outcome::invalidResponse, 14, {}, false,
         "update-check: unrecognised response shape"},
        {"not JSON", 200, "<html>", Outcome::invalidResponse, 14, {}, false, "update-check: unrecognised response shape"},
        {"empty 200", 200, "", Outcome::invalidResponse, 14, {}, false, "update-check: unrecognised response shape"},
        {"current_build as text: the running build", 200,
         wrap(R"({"update_available":true,"current_build":"15","latest":{"version":"1.0.1","build_number":15}})"),
         Outcome::updateAvailable, 14, 15, false, "update-check: build 15 available (running 14)"},
        {"current_build from the server", 200,
         wrap(R"({"update_available":true,"current_build":15,"latest":{"version":"1.0.1","build_number":15}})"),
         Outcome::upToDate, 15, {}, false, "update-check: server offered build 15 to a build 15 till \u2014 ignored"},
        {"offered the running build", 200,
         wrap(R"({"update_available":true,"mandatory":true,"latest":{"version":"1.0.0","build_number":14}})"),
         Outcome::upToDate, 14, {}, false, "update-check: server offered build 14 to a build 14 till \u2014 ignored"},
        {"available without build_number", 200, wrap(R"({"update_available":true,"latest":{"version":"1.0.1"}})"),
         Outcome::invalidResponse, 14, {}, false, "update-check: update_available with no usable release"},
        {"available with build_number 0", 200,
         wrap(R"({"update_available":true,"current_build":13,"latest":{"version":"1.0.1","build_number":0}})"),
         Outcome::invalidResponse, 13, {}, false, "update-check: update_available with no usable release"},
        {"build_number as text", 200,
         wrap(R"({"update_available":true,"latest":{"version":"1.0.1","build_number":"15"}})"),
         Outcome::updateAvailable, 14, 15, false, "update-check: build 15 available (running 14)"},
        {"build_number as 15.0", 200,
         wrap(R"({"update_available":true,"latest":{"version":"1.0.1","build_number":15.0}})"),
         Outcome::updateAvailable, 14, 15, false, "update-check: build 15 available (running 14)"},
        {"500", 500, R"({"message":"down"})", Outcome::invalidResponse, 14, {}, false,
         "update-check: server returned 500"},
        {"404", 404, "", Outcome::invalidResponse, 14, {}, false, "update-check: server returned 404"},
        {"a redirect is an answer too", 302, "", Outcome::invalidResponse, 14, {}, false,
         "update-check: server returned 302"},
        {"no status", 0, "", Outcome::invalidResponse, 14, {}, false, "update-check: server returned 0"},
    };
    for (const auto& c : cases) {
        // No body and text that is not JSON both become a null value here, so interpret cannot
        // tell them apart and the two rows expect the same outcome.
        const Json reply = c.reply.isEmpty() ? Json() : parseJson(c.reply).value_or(Json());
        const UpdateCheckResult result = HttpUpdateRepository::interpret(c.status, reply, 14);
        EXPECT_EQ(result.outcome, c.outcome) << c.what;
        EXPECT_EQ(result.currentBuild, c.currentBuild) << c.what;
        EXPECT_EQ(result.latest.has_value(), c.latest.has_value()) << c.what;
        // The check above does not stop the test, so both sides are tested before they are read.
        if (result.latest && c.latest)
            EXPECT_EQ(result.latest->buildNumber, *c.latest) << c.what;
        EXPECT_EQ(result.mandatory, c.mandatory) << c.what;
        // Compares the whole list, so a second note fails a row just as a missing one does. The
        // call also moves the count on for the next row.
        EXPECT_EQ(takeNotes(), c.note.isEmpty() ? QStringList() : QStringList{c.note}) << c.what;
    }
}

TEST_F(UpdateReplyTest, CheckedAtTexts)
{
    // Three hours east of UTC, so that a text without a zone is visibly local time.
    test::ScopedTimeZone zone("Etc/GMT-3");
    // The instant that most rows spell in their own way: 09:05 at +03:00 and 01:05 at -05 are both
    // 06:05 UTC.
    const QDateTime utc = QDateTime(QDate(2026, 3, 7), QTime(6, 5, 3, 250), Qt::UTC);
    const QDateTime utcWhole = QDateTime(QDate(2026, 3, 7), QTime(6, 5, 3), Qt::UTC);
    struct Case {
        Json value;
        // Nothing means that the value is not taken as a time: impossible dates, other layouts,
        // numbers and null leave the result without a server time. A date alone is midnight local
        // time, here 21:00 UTC on the day before.
        std::optional<QDateTime> time;
    } cases[] = {
        {"2026-03-07T06:05:03.250Z", utc},
        {"2026-03-07T06:05:03.250123Z", utc},  // finer digits dropped
        {"2026-03-07T06:05:03Z", utcWhole},
        {"2026-03-07 06:05:03Z", utcWhole},
        {"2026-03-07T09:05:03.250+03:00", utc},
        {"2026-03-07T09:05:03.250+0300", utc},
        {"2026-03-07T01:05:03.250-05", utc},
        {"2026-03-07T09:05:03.250", utc},  // no zone: local time
        {"2026-03-07T06:05Z", QDateTime(QDate(2026, 3, 7), QTime(6, 5), Qt::UTC)},
        {"2026-03-07", QDateTime(QDate(2026, 3, 7), QTime(0, 0), Qt::LocalTime)},
        {"07/03/2026 06:05", std::nullopt},
        {"2026-13-07T06:05:03Z", std::nullopt},
        {"2026-03-07T25:05:03Z", std::nullopt},
        {"yesterday", std::nullopt},
        {"", std::nullopt},
        {1772863503, std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const auto& c : cases) {
        Json body = Json::parse(R"({"update_available":true,"latest":{"version":"1.0.1","build_number":15}})");
        // The value goes in with its own JSON type, so a number and a null reach the parser as
        // such and not as text.
        body["checked_at"] = c.value;
        const UpdateCheckResult result = HttpUpdateRepository::interpret(200, Json{{"body", body}}, 14);
        // Stops the test on a mismatch, since the comparison below reads the result's time.
        ASSERT_EQ(result.serverCheckedAt.has_value(), c.time.has_value()) << c.value.dump();
        // Equality is between instants, so a result held in local time or with an offset still
        // matches the UTC value.
        if (c.time)
            EXPECT_EQ(*result.serverCheckedAt, *c.time) << c.value.dump() << " read as "
                                                        << result.serverCheckedAt->toString(Qt::ISODateWithMs).toStdString();
    }
}

}  // namespace
