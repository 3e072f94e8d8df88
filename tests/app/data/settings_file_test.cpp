/*
 * Exercises a small settings file: reading, writing and removing it in a temporary folder. Reading
 * gives nothing when the file is absent, blank, a folder or, for JSON, unparsable, while a name
 * that leads out of the folder gets no path at all.
 */
#include <gtest/gtest.h>

#include "data/settings_file.h"
#include "support/temp_support_folder.h"

using namespace tillora;
using tillora::test::DecidedSupportFolder;

TEST(SettingsFileTest, MissingUnreadableOrBlankIsNotSet)
{
    DecidedSupportFolder folder;
    const SettingsFile file("tillora_pos_config.json");
    EXPECT_EQ(file.readText(), std::nullopt);
    folder.write("tillora_pos_config.json", " \n");
    EXPECT_EQ(file.readText(), std::nullopt);
    folder.write("tillora_pos_config.json", "{\"a\":1");
    EXPECT_EQ(file.readJson(), std::nullopt) << "not JSON";
    // The file must go first, or mkpath couldn't make a folder of the same name.
    QFile::remove(folder.filePath("tillora_pos_config.json"));
    QDir().mkpath(folder.filePath("tillora_pos_config.json"));  // a folder can't be read as a file
    EXPECT_EQ(file.readText(), std::nullopt);
    EXPECT_FALSE(file.writeText("x"));
}

TEST(SettingsFileTest, WritesWholeFilesAndReadsThemBack)
{
    DecidedSupportFolder folder;
    const SettingsFile file("tillora_printers.json");
    EXPECT_EQ(file.path(), folder.filePath("tillora_printers.json"));
    // With b before a, a JSON type that sorts its keys would fail here.
    ASSERT_TRUE(file.writeJson(Json::parse(R"({"b":1,"a":[2.5,"x"]})")));
    EXPECT_EQ(folder.contents("tillora_printers.json"), QByteArray(R"({"b":1,"a":[2.5,"x"]})"));
    EXPECT_EQ(file.readJson()->dump(), R"({"b":1,"a":[2.5,"x"]})") << "key order kept";
    // The shorter text must leave no tail of the longer one before it.
    ASSERT_TRUE(file.writeText("short"));
    EXPECT_EQ(folder.contents("tillora_printers.json"), QByteArray("short"));
    EXPECT_EQ(QDir(folder.primary()).entryList(QDir::Files), QStringList{"tillora_printers.json"})
        << "no temporary file left behind";
    EXPECT_TRUE(file.remove());
    EXPECT_TRUE(file.remove()) << "already gone";
    EXPECT_EQ(file.readText(), std::nullopt);
}

TEST(SettingsFileTest, NameThatIsNotAPlainFileNameIsNeverOpened)
{
    DecidedSupportFolder folder;
    // A real file lies where the name would lead, so an escaping read, write or removal would
    // show.
    folder.put("com.corvath/secret", "outside");
    const SettingsFile escaping("../secret");
    EXPECT_EQ(escaping.path(), std::nullopt);
    EXPECT_EQ(escaping.readText(), std::nullopt);
    EXPECT_FALSE(escaping.writeText("x"));
    EXPECT_FALSE(escaping.remove());
    QFile outside(folder.roaming() + "/com.corvath/secret");
    ASSERT_TRUE(outside.open(QIODevice::ReadOnly));
    EXPECT_EQ(outside.readAll(), QByteArray("outside"));
}
