#include <gtest/gtest.h>

#include <QByteArray>

#include "known_folder.h"
#include "path_provider.h"

using namespace tillora::platform;

namespace {
// Sets environment variables for one test and puts them back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};
}  // namespace

TEST(KnownFolderTest, RoamingAppDataIsTheUsersDataFolder)
{
    const QString roaming = QString::fromLatin1(kRoamingAppDataId);
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/tmp/tillora-xdg/");
        EXPECT_EQ(knownFolderPath(roaming), QStringLiteral("/tmp/tillora-xdg"));
        EXPECT_EQ(knownFolderPath(roaming.toLower()), QStringLiteral("/tmp/tillora-xdg"));
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", "relative/ignored");
        ScopedEnv home("HOME", "/home/cashier");
        EXPECT_EQ(knownFolderPath(roaming), QStringLiteral("/home/cashier/.local/share"));
    }
    {
        ScopedEnv xdg("XDG_DATA_HOME", nullptr);
        ScopedEnv home("HOME", nullptr);
        EXPECT_EQ(knownFolderPath(roaming), std::nullopt);
    }
    EXPECT_THROW(knownFolderPath(QStringLiteral("{00000000-0000-0000-0000-000000000000}")), KnownFolderError);
}

TEST(KnownFolderTest, NoSupportFolderUntilTheApplicationDecidesIt)
{
    PathProvider::setInstance(nullptr);
    EXPECT_THROW(PathProvider::instance().applicationSupportPath(), std::logic_error);
    EXPECT_FALSE(PathProvider::instance().temporaryPath().isEmpty());
}
