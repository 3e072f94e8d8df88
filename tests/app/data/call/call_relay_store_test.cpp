/*
 * Checks how the relay's port and PIN are loaded from their file or made anew. A readable file
 * must be taken as it is and left untouched byte for byte, while a missing or damaged one is
 * replaced by port 8787 and a fresh PIN. When saving is impossible, settings must still come back.
 * The last test draws many PINs to check their form and spread.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "data/call/call_relay_store.h"
#include "support/run_task.h"
#include "support/temp_support_folder.h"

using namespace tillora;
using tillora::test::DecidedSupportFolder;
using tillora::test::runTask;

namespace {

const QString kFile = QStringLiteral("tillora_call_relay.json");

// Stricter than what a stored file may hold: "0042" is a valid saved PIN but fails here with the
// value 42. The length check also turns away "+1234", which toInt() reads as 1234.
bool isNewPin(const QString& pin)
{
    bool number = false;
    const int value = pin.toInt(&number);
    return number && pin.size() == 4 && value >= 1000 && value <= 9999;
}

}  // namespace

TEST(CallRelayStoreTest, AReadableFileIsUsedAsItStandsAndNeverRewritten)
{
    struct Case {
        const char* file;
        qint64 port;
        const char* pin;
    };
    // A fractional port is cut, not rounded: 8790.9 gives 8790. Leading zeros survive because the
    // PIN stays text, and even an empty PIN is kept rather than replaced.
    const Case cases[] = {
        {R"({"port":8787,"pin":"4821"})", 8787, "4821"},
        {R"({"pin":"0042","port":9000,"other":true})", 9000, "0042"},
        {R"({"port":8790.9,"pin":"1234"})", 8790, "1234"},
        // The text form of a PIN written as a number, or as anything else.
        {R"({"port":8787,"pin":5555})", 8787, "5555"},
        {R"({"port":8787,"pin":true})", 8787, "true"},
        {" \n{\"port\":1,\"pin\":\"\"}\n", 1, ""},
    };
    for (const Case& c : cases) {
        DecidedSupportFolder folder;
        folder.write(kFile, c.file);
        const CallRelayConfig config = runTask(CallRelayStore().loadOrCreate());
        EXPECT_EQ(config.port, c.port) << c.file;
        EXPECT_EQ(config.pin, QString::fromUtf8(c.pin)) << c.file;
        EXPECT_EQ(folder.contents(kFile), QByteArray(c.file)) << c.file;
    }
}

TEST(CallRelayStoreTest, AMissingOrDamagedFileIsReplacedByTheDefaultPortAndANewPin)
{
    // A port written as text counts as damage, although a PIN written as a number does not. A null
    // is treated like a missing field, and one bad field replaces both values, so the "1234"
    // beside a bad port is lost too.
    const char* damaged[] = {
        nullptr,  // no file
        "",
        "not json",
        R"(["port",8787])",
        R"({"port":"8787","pin":"1234"})",
        R"({"pin":"1234"})",
        R"({"port":8787})",
        R"({"port":8787,"pin":null})",
        R"({"port":null,"pin":"1234"})",
    };
    for (const char* file : damaged) {
        DecidedSupportFolder folder;
        if (file)
            folder.write(kFile, file);
        const CallRelayConfig config = runTask(CallRelayStore().loadOrCreate());
        const QString label = file ? QString::fromUtf8(file) : QStringLiteral("(none)");
        EXPECT_EQ(config.port, 8787) << label.toStdString();
        EXPECT_TRUE(isNewPin(config.pin)) << config.pin.toStdString();
        EXPECT_EQ(folder.contents(kFile), QByteArray(R"({"port":8787,"pin":")") + config.pin.toUtf8() + "\"}")
            << "port first, the PIN as a string";
        EXPECT_EQ(runTask(CallRelayStore().loadOrCreate()), config) << "made once, then read back";
    }
}

TEST(CallRelayStoreTest, AFileThatCannotBeWrittenStillGivesSettings)
{
    DecidedSupportFolder folder;
    // A folder where the file should be: no write can replace it.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(kFile)));
    const CallRelayConfig first = runTask(CallRelayStore().loadOrCreate());
    EXPECT_EQ(first.port, 8787);
    EXPECT_TRUE(isNewPin(first.pin));
}

TEST(CallRelayStoreTest, NewPinsAreFourDigitsSpreadOverTheWholeRange)
{
    QSet<QString> seen;
    int below2000 = 0;
    int above9000 = 0;
    for (int i = 0; i < 2000; ++i) {
        const QString pin = CallRelayStore::newPin();
        ASSERT_TRUE(isNewPin(pin)) << pin.toStdString();
        seen.insert(pin);
        below2000 += pin.toInt() < 2000;
        above9000 += pin.toInt() >= 9000;
    }
    // An even draw would give about 1,790 different PINs. Each end band covers 1,000 of the 9,000
    // values, so about 222 draws should land in it; the limits leave wide room for chance.
    EXPECT_GT(seen.size(), 1500) << "2,000 draws from 9,000 values rarely repeat";
    EXPECT_GT(below2000, 100);
    EXPECT_GT(above9000, 100);
}
