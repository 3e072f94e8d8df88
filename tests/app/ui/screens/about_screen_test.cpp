/*
 * Drives the about screen through its row list and its copy button, with and without a restaurant
 * code and a diagnostics log. Each test opens the screen in a new container, and whether
 * Diagnostics::init ran before that decides if a log path is shown. The code can be given at the
 * start or selected later, and the rows follow it. The last test takes pictures in two languages
 * and two window sizes.
 */
#include "ui/screens/about_screen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QToolButton>

#include "async/manual_clock.h"
#include "data/diagnostics.h"
#include "data/tenant_store.h"
#include "screen_fixture.h"

namespace tillora {
namespace {

class AboutScreenTest : public test::ScreenFixture {
protected:
    void SetUp() override
    {
        // Diagnostics are process-wide, so they are reset once the base fixture is ready and again
        // after it is torn down. Each test thus starts without a log path.
        ScreenFixture::SetUp();
        Diagnostics::resetForTesting();
    }
    void TearDown() override
    {
        ScreenFixture::TearDown();
        Diagnostics::resetForTesting();
    }
    AboutScreen* open(std::optional<QString> code)
    {
        std::vector<state::Override> overrides;
        // With nullopt the provider keeps its own initial value, which is how the case without a
        // restaurant code is set up.
        if (code)
            overrides.push_back(initialTenantSlugProvider.overrideWithValue(*code));
        container = std::make_unique<state::Container>(std::move(overrides));
        about = present(new AboutScreen(*container));
        return about;
    }
    QStringList rowLabels() const
    {
        QStringList labels;
        for (const AboutScreen::Row& row : about->rows())
            labels << row.label;
        return labels;
    }

    ManualClock clock;
    AboutScreen* about = nullptr;
};

TEST_F(AboutScreenTest, VersionRestaurantAndTheLogWithItsCopyButton)
{
    // init runs before the screen opens, so there is a path for the log row to show.
    Diagnostics::init();
    const std::optional<QString> logPath = Diagnostics::logPath();
    ASSERT_TRUE(logPath);
    open(QStringLiteral("demo"));
    EXPECT_EQ(rowLabels(), (QStringList{"Version", "Restaurant", "Diagnostics log"}));
    EXPECT_EQ(about->rows().at(0).value, QStringLiteral("1.0.0+14"));
    EXPECT_EQ(about->rows().at(1).value, QStringLiteral("demo"));
    EXPECT_EQ(about->rows().at(2).value, *logPath);
    // Only the final row carries the last flag, so the flag has to move when the number of rows
    // changes.
    EXPECT_TRUE(about->rows().at(2).last);
    EXPECT_FALSE(about->rows().at(1).last);

    auto* copy = find<QToolButton>("about_copy_path");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->toolTip(), QStringLiteral("Copy path"));
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), *logPath);
    ASSERT_TRUE(host->notices()->current());
    EXPECT_EQ(host->notices()->current()->text, QStringLiteral("Path copied"));
}

TEST_F(AboutScreenTest, WithoutACodeOrALogTwoRowsAndNoCopyButton)
{
    open(std::nullopt);
    EXPECT_EQ(rowLabels(), (QStringList{"Version", "Diagnostics log"}));
    // init was not called in this test, so there is no path. The row shows a text instead and
    // offers nothing to copy.
    EXPECT_EQ(about->rows().at(1).value, QStringLiteral("Not available"));
    EXPECT_FALSE(about->rows().at(1).copyValue);
    EXPECT_EQ(find<QToolButton>("about_copy_path"), nullptr);

    // The page follows the restaurant code.
    container->notifier(tenantSlugProvider)->select(QStringLiteral("acme"));
    // The rebuild after the provider change needs the event loop to run before the rows are read.
    QApplication::processEvents();
    EXPECT_EQ(rowLabels(), (QStringList{"Version", "Restaurant", "Diagnostics log"}));
    EXPECT_EQ(about->rows().at(1).value, QStringLiteral("acme"));

    setLanguage(QStringLiteral("ar"));
    // The restaurant row was inserted at index 1, which moved the log row from 1 to 2. The
    // expected text goes through the page's own translations, so it follows the new language.
    EXPECT_EQ(about->rows().at(2).value, l10nOf(about).t(QStringLiteral("Not available")));
}

TEST_F(AboutScreenTest, Screenshots)
{
    Diagnostics::init();
    open(QStringLiteral("demo"));
    for (const char* language : {"en", "ar"}) {
        setLanguage(QString::fromLatin1(language));
        resizeWindow(1280, 800);
        shoot(QStringLiteral("about_%1_wide").arg(QLatin1String(language)));
        resizeWindow(400, 760);
        shoot(QStringLiteral("about_%1_narrow").arg(QLatin1String(language)));
    }
}

}  // namespace
}  // namespace tillora
