/*
 * Drives the tenant picker with simulated key presses and mouse clicks, then checks what the user
 * sees and what gets stored. Each test first calls open(), which presents the screen and looks up
 * its parts by object name, then enters a code with type() and reads the parts back. Together the
 * tests follow a code from raw text, through validation and preview, to the provider and the file
 * that keep its normalised form. The last test switches the language while the screen stays open.
 */
#include "ui/screens/tenant_picker_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTextDocumentFragment>

#include "data/tenant_store.h"
#include "screen_fixture.h"
#include "ui/widgets/boxed_notice.h"

namespace tillora {
namespace {

// The placeholder is part of the host here, so the code acme gives a previewable address,
// acme.tillora.app.
const QString kTemplate = QStringLiteral("https://{tenant}.tillora.app/api/v1");

class TenantPickerScreenTest : public test::ScreenFixture {
protected:
    // Has to run before type() or any use of the pointers below, which stay null until it fills
    // them.
    TenantPickerScreen* open(const QString& urlTemplate = kTemplate)
    {
        screen = present(new TenantPickerScreen(*container, *host, nullptr, urlTemplate));
        field = find<QLineEdit>("tenant_code_field");
        button = find<QPushButton>("tenant_continue");
        preview = find<QLabel>("tenant_domain_preview");
        error = find<QWidget>("tenant_error");
        return screen;
    }
    // Clearing first keeps the cases of a loop from running together; an empty text just leaves
    // the field cleared.
    void type(const QString& text)
    {
        field->clear();
        test::typeText(field, text);
    }
    QString errorTitle() const { return find<QLabel>("tenant_error_title")->text(); }

    TenantPickerScreen* screen = nullptr;
    QLineEdit* field = nullptr;
    QPushButton* button = nullptr;
    QLabel* preview = nullptr;
    QWidget* error = nullptr;
};

TEST_F(TenantPickerScreenTest, TheCodeDecidesThePreviewAndTheButton)
{
    open();
    EXPECT_EQ(QApplication::focusWidget(), field);
    struct Case {
        const char* typed;
        bool valid;
        const char* code;  // what the preview highlights
    };
    const Case cases[] = {
        {"", false, ""},
        {"acme", true, "acme"},
        {"  Acme  ", true, "acme"},
        {"https://Acme.tillora.app/pos/x", true, "acme"},
        {"-acme", false, ""},
        {"ac_me", false, ""},
        {"ac me", false, ""},
        {"مطعم", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type(QString::fromUtf8(c.typed));
        EXPECT_EQ(button->isEnabled(), c.valid);
        EXPECT_EQ(preview->isVisible(), c.valid);
        if (c.valid) {
            // The address may be split by tags, so it is compared as plain text. The raw markup is
            // checked afterwards to see that the heavy weight covers exactly the code.
            const QString shown = QTextDocumentFragment::fromHtml(preview->text()).toPlainText();
            EXPECT_TRUE(shown.startsWith(QStringLiteral("Connects to")));
            EXPECT_TRUE(shown.contains(QStringLiteral("%1.tillora.app").arg(QLatin1String(c.code))));
            EXPECT_TRUE(preview->text().contains(QStringLiteral("font-weight:800;\">%1<").arg(QLatin1String(c.code))));
        }
    }
}

TEST_F(TenantPickerScreenTest, EnterWithAnInvalidCodeExplainsAndTypingClearsIt)
{
    open();
    for (const char* typed : {"", "ac_me"}) {
        SCOPED_TRACE(typed);
        type(QString::fromUtf8(typed));
        // The button is disabled for both of these texts, so the explanation has to be reachable
        // from the keyboard.
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(error->isVisible());
        EXPECT_EQ(errorTitle(), QStringLiteral("Enter a valid restaurant code"));
        EXPECT_EQ(find<QLabel>("tenant_error_message")->text(),
            QStringLiteral("Use letters, numbers and hyphens only — for example tilo."));
        EXPECT_EQ(field->property("error").toBool(), true);
        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_FALSE(screen->isBusy());
        if (QString::fromUtf8(typed).isEmpty())
            shootAllWays(QStringLiteral("tenant_picker_error"));
        // The next edit removes the error even when the code stays invalid: after ac_me the text
        // becomes ac_mex, which still has its underscore.
        QTest::keyClicks(field, QStringLiteral("x"));
        EXPECT_FALSE(error->isVisible());
        EXPECT_FALSE(field->property("error").toBool());
    }
    EXPECT_EQ(container->read(tenantSlugProvider), std::nullopt);
}

TEST_F(TenantPickerScreenTest, ContinueStoresTheNormalisedCodeAndSendsNothing)
{
    // The template points at a local listener: a request from the screen would reach it.
    QTcpServer listener;
    // Port 0 lets the system choose a free port, which the next line reads back into the template.
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    const QString local = QStringLiteral("http://127.0.0.1:%1/{tenant}/api/v1").arg(listener.serverPort());
    open(local);
    // The host of this template does not hold the code: no preview, yet the code can be stored.
    auto* notice = find<BoxedNotice>("tenant_misconfigured");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->title(), QStringLiteral("This build is not configured for production"));
    EXPECT_EQ(notice->message(), local);
    // Stored as grill-house: the outer spaces go, the letters become lower case and the inner
    // hyphen stays.
    type(QStringLiteral(" Grill-House "));
    EXPECT_FALSE(preview->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);

    EXPECT_TRUE(screen->isBusy());
    EXPECT_EQ(container->read(tenantSlugProvider), std::optional<QString>(QStringLiteral("grill-house")));
    EXPECT_EQ(folder.contents(QStringLiteral("tillora_tenant")), std::optional<QByteArray>("grill-house"));
    EXPECT_FALSE(field->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(find<QLabel>("progress_ring") == nullptr || find<QWidget>("progress_ring")->isVisible());
    const auto labels = button->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
        [](QLabel* l) { return l->isVisible() && l->text() == QStringLiteral("Connecting…"); }));
    shoot(QStringLiteral("tenant_picker_busy"));

    // While busy nothing more happens, by key or by click.
    QTest::keyClick(field, Qt::Key_Return);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(container->read(tenantSlugProvider), std::optional<QString>(QStringLiteral("grill-house")));
    // Queued work runs first, so a request that was only posted would show up too; the wait then
    // gives a late connection 50 ms to arrive.
    QApplication::processEvents();
    EXPECT_FALSE(listener.hasPendingConnections());
    EXPECT_FALSE(listener.waitForNewConnection(50));
}

TEST_F(TenantPickerScreenTest, ArabicRedrawsEveryTextAndKeepsTheAddressLeftToRight)
{
    open();
    type(QStringLiteral("tilo"));
    shootAllWays(QStringLiteral("tenant_picker"));
    setLanguage(QStringLiteral("ar"));
    EXPECT_EQ(screen->layoutDirection(), Qt::RightToLeft);
    // Collected once and used again after the return to English, so a language change must set new
    // texts on the same label objects rather than replace them.
    const auto labels = screen->findChildren<QLabel*>();
    const auto shows = [&](const QString& text) {
        return std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == text; });
    };
    EXPECT_TRUE(shows(QStringLiteral("اختر مطعمك")));
    EXPECT_TRUE(shows(QStringLiteral("رمز المطعم")));
    EXPECT_TRUE(shows(QStringLiteral("متابعة")));
    EXPECT_EQ(field->placeholderText(), QStringLiteral("مثلًا tilo"));
    EXPECT_TRUE(preview->text().contains(QStringLiteral("يتصل بـ")));
    // The address runs inside a left-to-right isolate.
    EXPECT_TRUE(preview->text().contains(QChar(0x2066)));
    setLanguage(QStringLiteral("en"));
    EXPECT_TRUE(shows(QStringLiteral("Choose your restaurant")));
}

}  // namespace
}  // namespace tillora
