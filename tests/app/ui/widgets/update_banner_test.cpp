/*
 * Checks the update banner and its details dialog against decisions that the tests publish
 * themselves. The fixture overrides the update manager provider with a manager whose state can be
 * set from outside, builds a page of banner plus label on that container, and publish() pushes a
 * decision and lets the window settle. The tests then read the banner's look, the space it takes
 * and the texts of the dialog that a click on it opens. Times derive from one fixed moment, so the
 * hours left do not hang on when the tests run.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/ui/screens/screen_fixture.h"
#include "data/updates/update_manager.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/update_banner.h"

using namespace tillora;
using namespace tillora::test;
using namespace std::chrono_literals;

namespace {

using Status = UpdateStatus;

// Both the check time and the end of the grace period are made from this moment, so the distance
// between them is exactly the `left` of a case.
const QDateTime kAt(QDate(2026, 3, 10), QTime(12, 0), Qt::UTC);

// A manager that publishes what the test sets.
class SetUpdateManager : public UpdateManager {
public:
    UpdateManagerState build(state::Ref& ref) override
    {
        // The base class builds its state first; only the check time is replaced, so that the
        // start already matches the decisions published later.
        UpdateManagerState start = UpdateManager::build(ref);
        start.decision.checkedAt = kAt;
        return start;
    }
    // Builds a new state around the decision, so nothing of the one published before carries over
    // to the next case.
    void publish(UpdateGateDecision decision) { setState(UpdateManagerState{std::move(decision)}); }
};

// The version and build show up in the expected texts as "1.0.1+15". Cases that test the choice of
// language pass their own notes.
ReleaseInfo release(std::map<QString, QString> notes = {{"en", "Faster receipts."}, {"ar", "إيصالات أسرع."}})
{
    return ReleaseInfo{QStringLiteral("1.0.1"), 15, std::move(notes)};
}

// Leaving out `left` means no end of grace at all. Passing nullopt for `latest` gives an update
// whose release is not known, which is different from leaving it out: the default is a full
// release.
UpdateGateDecision decision(Status status, std::optional<std::chrono::milliseconds> left = std::nullopt,
                            std::optional<ReleaseInfo> latest = release())
{
    UpdateGateDecision made;
    made.status = status;
    made.checkedAt = kAt;
    // With these two statuses there is no update to describe, so the default release is dropped.
    if (status != Status::unknown && status != Status::upToDate)
        made.latest = latest;
    // For example, 71h + 59min from 10 March 12:00 ends on 13 March at 11:59, and -1h ends at
    // 11:00, an hour before the check.
    if (left)
        made.graceEndsAt = kAt.addMSecs(left->count());
    return made;
}

class UpdateBannerTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        // Must be in place before the banner is built, because the banner is given this container.
        container = std::make_unique<state::Container>(std::vector<state::Override>{
            updateManagerProvider.overrideWith([] { return std::make_shared<SetUpdateManager>(); })});
        auto* page = new QWidget;
        page->setProperty("tilloraRole", QStringLiteral("page"));
        auto* column = new QVBoxLayout(page);
        // Without margins or spacing the label's y is exactly the height the banner takes: 0 when
        // hidden, banner->height() when shown.
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        banner = new UpdateBanner(*container);
        column->addWidget(banner);
        below = new QLabel(QStringLiteral("The page"));
        column->addWidget(below);
        column->addStretch();
        present(page);
        resizeWindow(900, 300);
    }
    void publish(UpdateGateDecision made)
    {
        // The cast holds because the override makes a SetUpdateManager. Events are processed
        // afterwards so that visibility and layout are up to date for the caller.
        std::dynamic_pointer_cast<SetUpdateManager>(container->notifier(updateManagerProvider))->publish(std::move(made));
        QApplication::processEvents();
    }
    // Goes through a real click on the banner, so a decision that shows it must have been
    // published. Gives null when the top panel is not the details dialog; callers assert on that.
    UpdateDetailsDialog* openDetails()
    {
        QTest::mouseClick(banner, Qt::LeftButton);
        QApplication::processEvents();
        return dynamic_cast<UpdateDetailsDialog*>(host->topPanel());
    }

    UpdateBanner* banner = nullptr;
    // Stands directly under the banner and serves as the measure of the space it takes.
    QLabel* below = nullptr;
};

// Hours are cut down, not rounded: 71 hours 59 minutes reads "71 hours", exactly one hour still
// reads "1 hours", and 59 minutes reads "less than an hour". An expired grace shows no time, only
// what still works.
TEST_F(UpdateBannerTest, RowAndSecondLinePerStatus)
{
    struct Case {
        const char* what;
        UpdateGateDecision decision;
        std::optional<QRgb> background;  // nothing: hidden
        QString title;
        // Nothing means the banner has one line only, as for an optional update without a known
        // release.
        std::optional<QString> second;
        char16_t glyph = 0;
    } cases[] = {
        {"unknown", decision(Status::unknown), std::nullopt, {}, {}},
        {"up to date", decision(Status::upToDate), std::nullopt, {}, {}},
        {"optional", decision(Status::optional), 0xFF3E4766, "Update available", "New version: 1.0.1+15",
         glyphs::systemUpdate},
        {"optional without a release", decision(Status::optional, std::nullopt, std::nullopt), 0xFF3E4766,
         "Update available", std::nullopt, glyphs::systemUpdate},
        {"unverified", decision(Status::mandatoryUnverified), 0xFFF5A800, "Update required",
         "Connect to the internet to check again", glyphs::cloudOff},
        {"71 hours 59 minutes left", decision(Status::mandatoryWithinGrace, 71h + 59min), 0xFFF5A800, "Update required",
         "Time remaining to update: 71 hours", glyphs::schedule},
        {"exactly an hour left", decision(Status::mandatoryWithinGrace, 1h), 0xFFF5A800, "Update required",
         "Time remaining to update: 1 hours", glyphs::schedule},
        {"59 minutes left", decision(Status::mandatoryWithinGrace, 59min), 0xFFF5A800, "Update required",
         "Time remaining to update: less than an hour", glyphs::schedule},
        {"expired", decision(Status::mandatoryGraceExpired, -1h), 0xFFD03B3B,
         "New sales are unavailable until Tillora is updated",
         "You can still complete open orders, take payment, print, sync and close the session", glyphs::lockClock},
    };
    for (const auto& c : cases) {
        publish(c.decision);
        const auto& look = banner->look();
        // An assertion rather than an expectation, since the checks further down dereference both
        // the look and the expected background.
        ASSERT_EQ(look.has_value(), c.background.has_value()) << c.what;
        EXPECT_EQ(banner->isVisible(), c.background.has_value()) << c.what;
        if (!look) {
            // No strip and no empty space: the page starts at the top.
            EXPECT_EQ(below->y(), 0) << c.what;
            continue;
        }
        EXPECT_EQ(look->background.rgba(), *c.background) << c.what;
        EXPECT_EQ(look->title, c.title) << c.what;
        EXPECT_EQ(look->secondLine, c.second) << c.what;
        EXPECT_EQ(look->glyph, c.glyph) << c.what;
        // Holds only because the page's column has no margin and no spacing.
        EXPECT_EQ(below->y(), banner->height()) << c.what;
        EXPECT_GE(banner->height(), 40) << c.what;
        // What the strip paints is its background colour.
        const QImage picture = banner->grab().toImage();
        EXPECT_EQ(picture.pixelColor(2, 2).rgba(), *c.background) << c.what;
    }
}

// Only the label is translated: the colon with its space, the digits and the version stay as they
// are in English.
TEST_F(UpdateBannerTest, ArabicTextsKeepTheUntranslatedSeparators)
{
    setLanguage(QStringLiteral("ar"));
    publish(decision(Status::mandatoryWithinGrace, 71h + 59min));
    EXPECT_EQ(banner->look()->title, QStringLiteral("التحديث مطلوب"));
    EXPECT_EQ(banner->look()->secondLine, QStringLiteral("الوقت المتبقي للتحديث: 71 ساعات"));
    publish(decision(Status::optional));
    EXPECT_EQ(banner->look()->secondLine, QStringLiteral("الإصدار الجديد: 1.0.1+15"));
}

// The texts are compared as a whole list, so their order counts and an extra line fails as well as
// a missing one. That is how the blank-notes case proves that the "What's new" heading goes away
// together with the notes.
TEST_F(UpdateBannerTest, DetailsPerStatus)
{
    struct Case {
        const char* what;
        const char* language;
        UpdateGateDecision decision;
        QString title;
        QStringList texts;
    } cases[] = {
        {"optional", "en", decision(Status::optional), "Update available",
         {"A newer version of Tillora is available", "Installed version: 1.0.0+14", "New version: 1.0.1+15",
          "What's new", "Faster receipts.", "Installing updates is not available in this version yet",
          "Ask your administrator to install the update"}},
        {"within grace", "en", decision(Status::mandatoryWithinGrace, 71h + 59min), "Update required",
         {"This version is no longer supported", "Installed version: 1.0.0+14", "New version: 1.0.1+15",
          "Time remaining to update: 71 hours", "You can keep working normally until then", "What's new",
          "Faster receipts.", "Installing updates is not available in this version yet",
          "Ask your administrator to install the update"}},
        {"expired: what still works, no time left", "en", decision(Status::mandatoryGraceExpired, 0ms),
         "Update required",
         {"This version is no longer supported", "Installed version: 1.0.0+14", "New version: 1.0.1+15",
          "You can still complete open orders, take payment, print, sync and close the session", "What's new",
          "Faster receipts.", "Installing updates is not available in this version yet",
          "Ask your administrator to install the update"}},
        {"blank notes: no What's new", "en",
         decision(Status::mandatoryUnverified, std::nullopt, release({{"en", "  \n "}})), "Update required",
         {"This version is no longer supported", "Installed version: 1.0.0+14", "New version: 1.0.1+15",
          "Installing updates is not available in this version yet", "Ask your administrator to install the update"}},
        {"Arabic without Arabic notes: the English ones", "ar",
         decision(Status::optional, std::nullopt, release({{"en", "Faster receipts."}})), "يتوفر تحديث",
         {"يتوفر إصدار أحدث من Tillora", "الإصدار المثبّت: 1.0.0+14", "الإصدار الجديد: 1.0.1+15", "ما الجديد",
          "Faster receipts.", "تثبيت التحديثات غير متاح في هذا الإصدار بعد", "اطلب من المسؤول تثبيت التحديث"}},
        {"Arabic notes in Arabic", "ar", decision(Status::optional), "يتوفر تحديث",
         {"يتوفر إصدار أحدث من Tillora", "الإصدار المثبّت: 1.0.0+14", "الإصدار الجديد: 1.0.1+15", "ما الجديد",
          "إيصالات أسرع.", "تثبيت التحديثات غير متاح في هذا الإصدار بعد", "اطلب من المسؤول تثبيت التحديث"}},
    };
    for (const auto& c : cases) {
        // The language is set before the dialog opens, and each case publishes its own decision
        // over the expired one left by the case before.
        setLanguage(QString::fromLatin1(c.language));
        publish(c.decision);
        UpdateDetailsDialog* dialog = openDetails();
        ASSERT_NE(dialog, nullptr) << c.what;
        EXPECT_EQ(dialog->title(), c.title) << c.what;
        EXPECT_EQ(dialog->texts(), c.texts) << c.what;
        // The dialog keeps the decision it opened with.
        publish(decision(Status::mandatoryGraceExpired, 0ms));
        EXPECT_EQ(dialog->title(), c.title) << c.what;
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("update_details_close")), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(host->topPanel(), nullptr) << c.what;
    }
}

// Takes pictures of the banner and the dialog in both languages; the only check is that the dialog
// opens.
TEST_F(UpdateBannerTest, Screenshots)
{
    struct Shot {
        const char* name;
        UpdateGateDecision decision;
    } shots[] = {
        {"optional", decision(Status::optional)},
        {"unverified", decision(Status::mandatoryUnverified)},
        {"within_grace", decision(Status::mandatoryWithinGrace, 71h + 59min)},
        {"expired", decision(Status::mandatoryGraceExpired, 0ms)},
    };
    for (const char* language : {"en", "ar"}) {
        setLanguage(QString::fromLatin1(language));
        for (const auto& shot : shots) {
            publish(shot.decision);
            // Low for the strip alone. This also undoes the larger size that the dialogs of the
            // previous language needed.
            resizeWindow(900, 120);
            shoot(QStringLiteral("update_banner_%1_%2").arg(QLatin1String(shot.name), QLatin1String(language)));
        }
        resizeWindow(1000, 760);
        for (const char* name : {"within_grace", "expired"}) {
            // 0ms puts the end of grace at the very moment of the check.
            publish(QLatin1String(name) == QLatin1String("expired") ? decision(Status::mandatoryGraceExpired, 0ms)
                                                                    : decision(Status::mandatoryWithinGrace, 71h + 59min));
            UpdateDetailsDialog* dialog = openDetails();
            ASSERT_NE(dialog, nullptr);
            shoot(QStringLiteral("update_details_%1_%2").arg(QLatin1String(name), QLatin1String(language)));
            // The dialog has to be gone before the next round, whose click must land on the banner
            // again.
            dialog->dismiss();
            QApplication::processEvents();
        }
    }
}

}  // namespace
