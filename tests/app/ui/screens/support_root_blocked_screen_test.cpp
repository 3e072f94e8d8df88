/*
 * Checks the screen shown when the saved-data folder could not be read or two folders conflict.
 * Two builder functions make a decision for each case; the tests pass it to the app window, or
 * straight to the screen, then find widgets by object name and compare their texts, direction and
 * visibility. The last test points the environment at a temporary folder, takes both cases through
 * show, expand, draw and close, and expects no file there.
 */
#include "ui/screens/support_root_blocked_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "support/screenshot.h"
#include "ui/support_root_blocked_app.h"

namespace tillora {
namespace {

// An inspection failure has no resolved path and no pair of folders; failed and detail carry what
// the screen prints. The value of failed is a label in parentheses here, not a path.
SupportRootDecision unreadable()
{
    return SupportRootDecision{
        .outcome = SupportRootOutcome::inspectionFailed,
        .path = std::nullopt,
        .primary = QString(),
        .alternative = QString(),
        .failed = QStringLiteral("(Roaming AppData)"),
        .detail = QStringLiteral("the Roaming AppData folder could not be resolved"),
    };
}

// The reverse of unreadable(): both candidate folders are filled in, while failed and detail stay
// unset, so there is no reason to show.
SupportRootDecision conflict()
{
    return SupportRootDecision{
        .outcome = SupportRootOutcome::conflict,
        .path = std::nullopt,
        .primary = QStringLiteral(R"(C:\Users\cashier\AppData\Roaming\com.corvath\Tillora)"),
        .alternative = QStringLiteral(R"(C:\Users\cashier\AppData\Roaming\Corvath\Tillora)"),
        .failed = std::nullopt,
        .detail = std::nullopt,
    };
}

QStringList textsOf(const QList<QLabel*>& labels)
{
    QStringList texts;
    for (const QLabel* label : labels)
        texts << label->text();
    return texts;
}

TEST(SupportRootBlockedScreen, UnreadableFolderShowsTheLabelAndTheReason)
{
    SupportRootBlockedApp app(unreadable());
    SupportRootBlockedScreen* screen = app.screen();
    EXPECT_EQ(app.windowTitle(), QStringLiteral("Tillora"));
    EXPECT_EQ(screen->objectName(), QStringLiteral("support-root-unreadable"));

    auto* english = screen->findChild<QWidget*>(QStringLiteral("support-root-en"));
    auto* arabic = screen->findChild<QWidget*>(QStringLiteral("support-root-ar"));
    ASSERT_TRUE(english && arabic);
    EXPECT_EQ(english->layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(arabic->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(textsOf(english->findChildren<QLabel*>()),
        QStringList({QStringLiteral("Saved data could not be checked"),
            QStringLiteral("Tillora could not safely read its saved-data folder, so it has stopped without "
                           "changing anything."),
            QStringLiteral("Nothing was moved, changed or deleted. Please contact Corvath support.")}));
    const QStringList arabicTexts = textsOf(arabic->findChildren<QLabel*>());
    ASSERT_EQ(arabicTexts.size(), 3);
    EXPECT_EQ(arabicTexts[0], QStringLiteral("تعذر فحص البيانات المحفوظة"));
    // U+2066 and U+2069 isolate the Latin name as left-to-right text, so it does not disturb the
    // order of the Arabic words around it. They are part of the string and must match too.
    EXPECT_EQ(arabicTexts[1], QStringLiteral("تعذر على \u2066Tillora\u2069 قراءة مجلد البيانات المحفوظة بأمان، "
                                             "لذلك توقف دون تغيير أي شيء."));
    EXPECT_EQ(arabicTexts[2], QStringLiteral("لم يتم نقل أي شيء أو تغييره أو حذفه. يرجى التواصل مع دعم "
                                             "\u2066Corvath\u2069."));

    auto* details = screen->findChild<QWidget*>(QStringLiteral("support-root-details"));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->layoutDirection(), Qt::LeftToRight);
    auto* toggle = details->findChild<QToolButton*>();
    EXPECT_EQ(toggle->text(), QStringLiteral("Support details · تفاصيل الدعم"));

    app.resize(900, 760);
    // isVisible() is false for widgets in a window that has not been shown, so the window must be
    // up before the collapsed check below means anything.
    app.show();
    auto* path = screen->findChild<QLabel*>(QStringLiteral("support-root-path"));
    auto* failure = screen->findChild<QLabel*>(QStringLiteral("support-root-failure"));
    ASSERT_TRUE(path && failure);
    EXPECT_FALSE(path->isVisible()) << "collapsed at first";
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(screen->detailsExpanded());
    EXPECT_TRUE(path->isVisible());
    EXPECT_EQ(path->text(), QStringLiteral("(Roaming AppData)"));
    EXPECT_EQ(failure->text(), QStringLiteral("the Roaming AppData folder could not be resolved"));
    EXPECT_TRUE(path->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_TRUE(failure->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    EXPECT_LT(failure->font().pixelSize(), path->font().pixelSize());
    test::saveScreenshot(&app, QStringLiteral("support_root_blocked_unreadable"));
}

TEST(SupportRootBlockedScreen, ConflictListsBothFoldersPrimaryFirstAndNoReason)
{
    SupportRootBlockedApp app(conflict());
    SupportRootBlockedScreen* screen = app.screen();
    EXPECT_EQ(screen->objectName(), QStringLiteral("support-root-conflict"));
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("support-root-en"))->findChildren<QLabel*>().first()->text(),
        QStringLiteral("Two saved setups were found"));
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("support-root-ar"))->findChildren<QLabel*>().first()->text(),
        QStringLiteral("تم العثور على إعدادين محفوظين"));
    const QStringList paths = textsOf(screen->findChildren<QLabel*>(QStringLiteral("support-root-path")));
    EXPECT_EQ(paths, QStringList({conflict().primary, conflict().alternative}));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("support-root-failure")), nullptr);
    auto* toggle = screen->findChild<QWidget*>(QStringLiteral("support-root-details"))->findChild<QToolButton*>();
    EXPECT_EQ(toggle->text(), QStringLiteral("Support details · تفاصيل الدعم"));
    screen->setDetailsExpanded(true);
    // findChildren() also returns hidden widgets, so this checks that the heading exists, not that
    // it is on display.
    const QStringList labels = textsOf(screen->findChildren<QLabel*>());
    EXPECT_TRUE(labels.contains(QStringLiteral("Folders found · المجلدات التي تم العثور عليها")));
    app.resize(900, 800);
    test::saveScreenshot(&app, QStringLiteral("support_root_blocked_conflict"));
}

TEST(SupportRootBlockedScreen, AnInspectionFailureWithoutAFolderListsNone)
{
    // Starts from the unreadable case and clears both optionals, so the screen gets the outcome
    // with no folder and no reason.
    SupportRootDecision decision = unreadable();
    decision.failed = std::nullopt;
    decision.detail = std::nullopt;
    SupportRootBlockedScreen screen(decision);
    EXPECT_TRUE(screen.findChildren<QLabel*>(QStringLiteral("support-root-path")).isEmpty());
    EXPECT_EQ(screen.findChild<QLabel*>(QStringLiteral("support-root-failure")), nullptr);
}

// Every folder the platform would write settings, caches, data or logs to.
struct RedirectedHome {
    // Created before the constructor body changes TMPDIR, so its own location is not redirected.
    // It is removed after the destructor body has put the environment back.
    QTemporaryDir root;
    // Name and earlier value of each variable; a null value means it was not set at all, which
    // differs from set but empty.
    QList<std::pair<QByteArray, QByteArray>> saved;

    RedirectedHome()
    {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME",
                 "APPDATA", "LOCALAPPDATA", "TMPDIR"}) {
            saved.append({name, qgetenv(name)});
            const QString folder = root.filePath(QString::fromLatin1(name));
            // Each variable gets an existing folder named after it, such as HOME under root. Only
            // folders are made here, so filesWritten() still starts out empty.
            QDir().mkpath(folder);
            qputenv(name, folder.toLocal8Bit());
        }
    }
    ~RedirectedHome()
    {
        for (const auto& [name, value] : saved) {
            if (value.isNull())
                qunsetenv(name.constData());
            else
                qputenv(name.constData(), value);
        }
    }
    QStringList filesWritten() const
    {
        QStringList files;
        // Hidden lets the walk see dot-files and enter dot-folders, where settings and caches
        // often live on Unix. Folders themselves are not listed.
        QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }
};

TEST(SupportRootBlockedScreen, TheBlockedAppWritesNoFile)
{
    // Declared outside the loop so the variables are redirected before either app is built and
    // stay so until both are destroyed.
    RedirectedHome home;
    ASSERT_TRUE(home.root.isValid());
    for (const SupportRootDecision& decision : {unreadable(), conflict()}) {
        SupportRootBlockedApp app(decision);
        app.resize(900, 760);
        app.show();
        app.screen()->setDetailsExpanded(true);
        // Delivers pending layout and paint work, and grab() then renders the window, so files
        // written while drawing are counted too.
        QApplication::processEvents();
        (void)app.grab();
        app.screen()->setDetailsExpanded(false);
        app.close();
        QApplication::processEvents();
    }
    // Runs after both apps are destroyed, so files written on closing or destruction show up as
    // well.
    EXPECT_EQ(home.filesWritten(), QStringList());
}

}  // namespace
}  // namespace tillora
