/*
 * Drives the call relay settings dialog against a running CallRelayServer, with scripted network
 * interfaces and a settings file written by the test. Dialog and relay take the PIN from that same
 * file, so rewriting it after the relay has started sets the two at odds. A dialog is opened
 * through open(), which waits for it to load, and its closing is awaited with closed() before the
 * next one opens. A test call counts as taken when the dialog closes by itself and
 * incomingCallProvider holds the call.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include "app/ui/screens/screen_fixture.h"
#include "data/call/call_relay_provider.h"
#include "data/call/incoming_call.h"
#include "data/sync/auth_token.h"
#include "support/clock_first.h"
#include "support/reserved_port.h"
#include "support/run_task.h"
#include "support/scripted_network_interfaces.h"
#include "ui/widgets/call_relay_settings.h"

namespace tillora {
namespace {

using test::ScriptedNetworkInterfaces;
using test::waitUntil;

// The test call's time limit is on the test's clock, which outlives the
// relay's connections.
class CallRelaySettingsTest : public test::ClockFirst, public test::ScreenFixture {
protected:
    // The file is written before any dialog or relay exists that could read it.
    void SetUp() override
    {
        ScreenFixture::SetUp();
        writeSettings("4821");
    }
    void TearDown() override
    {
        // Drops the test's own hold on the relay first, so that the base does not clean up around
        // one still in use here.
        relay.reset();
        ScreenFixture::TearDown();
    }
    // For port 50123 and PIN 4821 this writes {"port":50123,"pin":"4821"}. The PIN is put in
    // unescaped, so it must not contain quotes or backslashes.
    void writeSettings(const char* pin)
    {
        folder.write(QStringLiteral("tillora_call_relay.json"),
                     QByteArray(R"({"port":)") + QByteArray::number(port) + R"(,"pin":")" + pin + "\"}");
    }
    // Opens the dialog over a plain page and waits until it has loaded.
    CallRelaySettingsDialog* open()
    {
        // The first call puts a page under the dialog; later calls reuse it.
        if (!host->page())
            present(new QWidget);
        auto* dialog = new CallRelaySettingsDialog;
        // Keeps the task of the open panel alive. It replaces the task of the dialog before, which
        // should therefore have closed already.
        pending.emplace(host->open(dialog, {.dismissible = false}));
        EXPECT_TRUE(waitUntil([&] { return dialog->isLoaded(); }));
        return dialog;
    }
    // False at once if nothing was ever opened, otherwise waits up to five seconds for the last
    // panel to go.
    bool closed() { return pending && waitUntil([&] { return host->openPanels().empty(); }, std::chrono::seconds(5)); }
    void startRelay()
    {
        // The relay only runs while somebody is signed in, so without a token the wait below would
        // time out.
        container->notifier(authTokenProvider)->set(QStringLiteral("tok"));
        relay = container->read(callRelayProvider);
        ASSERT_TRUE(waitUntil([&] { return relay->isRunning(); }));
    }

    test::ReservedPort reserved;
    // Declared after reserved, because members are initialised in order and this one reads from
    // it.
    const quint16 port = reserved.port();
    std::shared_ptr<CallRelayServer> relay;
    std::optional<QCoro::Task<std::any>> pending;
};

TEST_F(CallRelaySettingsTest, AddressesPortAndPinEachCopiedByItsButton)
{
    ScriptedNetworkInterfaces interfaces;
    auto* none = open();
    EXPECT_EQ(none->values(), (QStringList{QStringLiteral("No Wi-Fi connection"), QString::number(port), QStringLiteral("4821")}));
    // Row 0 copies whatever it shows, even when that is the notice and not an address.
    none->findChild<QToolButton*>(QStringLiteral("call_relay_copy_0"))->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("No Wi-Fi connection"));
    none->dismiss();
    ASSERT_TRUE(closed());

    // Changed while no dialog is open, so the next one loads both interfaces. Their addresses
    // share row 0, in the order given here.
    interfaces.set({ScriptedNetworkInterfaces::up(QStringLiteral("wlan0"), {QStringLiteral("192.168.1.20")}, QStringLiteral("wifi")),
                    ScriptedNetworkInterfaces::up(QStringLiteral("eth0"), {QStringLiteral("10.0.0.5")})});
    auto* two = open();
    const QString addresses = QStringLiteral("192.168.1.20  ·  10.0.0.5");
    EXPECT_EQ(two->findChild<QLabel*>(QStringLiteral("call_relay_value_0"))->text(), addresses);
    const QString expected[] = {addresses, QString::number(port), QStringLiteral("4821")};
    for (int row = 0; row < 3; ++row) {
        auto* copy = two->findChild<QToolButton*>(QStringLiteral("call_relay_copy_%1").arg(row));
        EXPECT_EQ(copy->toolTip(), QStringLiteral("Copy"));
        copy->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), expected[row]) << row;
    }
    for (const char* language : {"en", "ar"}) {
        setLanguage(QString::fromLatin1(language));
        const QString path = shoot(QStringLiteral("call_relay_settings_%1").arg(QLatin1String(language)));
        EXPECT_FALSE(QImage(path).isNull());
    }
    setLanguage(QStringLiteral("ar"));
    // The addresses keep their text and order in Arabic, while the button is translated in the
    // dialog that is already open.
    EXPECT_EQ(two->findChild<QLabel*>(QStringLiteral("call_relay_value_0"))->text(), addresses);
    EXPECT_EQ(two->findChild<QPushButton*>(QStringLiteral("call_relay_test"))->text(), QStringLiteral("إرسال مكالمة تجريبية"));
}

TEST_F(CallRelaySettingsTest, ATestCallClosesTheDialogOnlyWhenTheRelayTookIt)
{
    ScriptedNetworkInterfaces interfaces;
    // Nobody signed in: the relay is stopped, the test call is refused.
    auto* dialog = open();
    dialog->findChild<QPushButton*>(QStringLiteral("call_relay_test"))->click();
    ASSERT_TRUE(waitUntil([&] { return !dialog->isTesting(); }));
    EXPECT_EQ(host->openPanels().size(), 1u) << "stays open";
    EXPECT_EQ(container->read(incomingCallProvider), std::nullopt);

    // Running, but the file's PIN was changed by hand since the relay read it.
    startRelay();
    writeSettings("1111");
    // A new dialog loads the file again and gets 1111, while the running relay still goes by the
    // 4821 it started with.
    dialog->dismiss();
    ASSERT_TRUE(closed());
    dialog = open();
    dialog->sendTestCall();
    ASSERT_TRUE(waitUntil([&] { return !dialog->isTesting(); }));
    EXPECT_EQ(host->openPanels().size(), 1u) << "a 403 leaves it open";
    EXPECT_EQ(container->read(incomingCallProvider), std::nullopt);

    // Back to the PIN the relay knows, without restarting it, so the PIN is all that differs from
    // the refused call.
    writeSettings("4821");
    dialog->dismiss();
    ASSERT_TRUE(closed());
    dialog = open();
    dialog->sendTestCall();
    ASSERT_TRUE(closed()) << "the relay took the call";
    const auto call = container->read(incomingCallProvider);
    // The call is dereferenced below, so an empty one has to end the test here.
    ASSERT_TRUE(call.has_value());
    EXPECT_EQ(call->phone, QStringLiteral("0791234567"));
    EXPECT_EQ(call->source, QStringLiteral("sim"));
}

}  // namespace
}  // namespace tillora
