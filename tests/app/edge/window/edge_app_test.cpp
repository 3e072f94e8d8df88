/*
 * Opens the edge's window over a started edge runtime and uses it as a person would: buttons are
 * pressed by object name, then labels, visibility, the drawn QR code, the files and the log are
 * read. Network addresses come from a scripted list, while the server listens on a real port, so
 * pairing codes can be claimed over HTTPS with curl. Address reads end some time after they are
 * asked for, so each step waits until the window is no longer busy. State that must exist at
 * start-up, such as the language or the paired tablets, is written to the folder before the window
 * is opened.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>

#include "../curl_client.h"
#include "../edge_fixture.h"
#include "edge/edge_entrypoint.h"
#include "edge/edge_json_file.h"
#include "edge/edge_paths.h"
#include "edge/window/edge_app.h"
#include "edge/window/edge_details_card.h"
#include "edge/window/edge_devices_card.h"
#include "edge/window/edge_fact.h"
#include "edge/window/edge_pairing_card.h"
#include "support/qr_read_back.h"
#include "support/run_task.h"
#include "support/scoped_time_zone.h"
#include "support/screenshot.h"
#include "support/scripted_network_interfaces.h"
#include "data/l10n/app_localizations.h"
#include "ui/theme.h"
#include "ui/widgets/tilo_status_chip.h"

using namespace tillora;
using test::curlEdge;
using test::ScriptedNetworkInterfaces;

namespace {

// The placeholder follows the last member directly, so whatever fills it must begin with a comma,
// as in ,"register_id":2; an empty string leaves the object as it is.
const QString kBranch = QStringLiteral(R"({"tenant_slug":"acme","branch_id":5,"cloud_token":"t","edge_token":"e"%1})");

// Holds the steps the tests share. Windows are local to the test bodies, so they are gone before
// the scripted network list in this fixture is.
class EdgeAppTest : public test::EdgeFolderTest {
protected:
    void SetUp() override { applyTilloraTheme(*qApp); }

    // The real start-up (a port the system picks) and the window over it,
    // once its first address read has ended.
    std::unique_ptr<EdgeApp> open(const QStringList& addresses, std::optional<int> port = 0)
    {
        // Set before the start so that the window's first read finds it. An empty list here still
        // gives an interface that is up, only without addresses.
        lan.set({ScriptedNetworkInterfaces::up(QStringLiteral("wlan0"), addresses)});
        auto window = std::make_unique<EdgeApp>(startEdge(EdgeLaunch{port}));
        window->resize(720, 1500);
        settle(*window);
        return window;
    }
    static void settle(const EdgeApp& window)
    {
        // The predicate is asked repeatedly until the running address read ends. Checks made
        // before that would see the window's earlier state.
        EXPECT_TRUE(test::waitUntil([&] { return !window.isBusy(); }));
    }
    void setAddresses(const QStringList& addresses)
    {
        // No addresses means no interface at all here, unlike in open(), so the two ways of having
        // no address are both covered.
        lan.set(addresses.isEmpty() ? QList<platform::NetworkInterface>{}
                                    : QList{ScriptedNetworkInterfaces::up(QStringLiteral("wlan0"), addresses)});
    }
    // A failed ASSERT leaves only this helper, not the test that called it; the name in the
    // message tells which button was meant.
    static void press(EdgeApp& window, const char* name)
    {
        auto* button = window.findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        // Qt ignores click() on a disabled button, so without this check the step would silently
        // do nothing and a later check would fail instead.
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
        settle(window);
    }
    static QString text(const EdgeApp& window, const char* name)
    {
        const auto* label = window.findChild<QLabel*>(QString::fromLatin1(name));
        // A missing label yields a text that names it, so the comparison fails with a clear
        // message instead of a null pointer crash.
        return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
    }
    static bool shown(const EdgeApp& window, const char* name)
    {
        const auto* widget = window.findChild<QWidget*>(QString::fromLatin1(name));
        // Asks whether the widget would be visible if the window were, so it works although most
        // windows here are not shown on screen. The cast is needed because Qt takes a non-const
        // ancestor.
        return widget && widget->isVisibleTo(const_cast<EdgeApp*>(&window));
    }
    static QString primaryAddress(const EdgeApp& window) { return window.primaryAddress().value_or(QString()); }
    static EdgePairingCard& pairing(const EdgeApp& window) { return *window.findChild<EdgePairingCard*>(); }
    // What a phone camera reads off the window as it stands.
    static QByteArray scannedQr(EdgeApp& window)
    {
        // The window is shown and its pending events are run first, so that layout and painting
        // are up to date when the picture is taken. Without a QR code in it the result is empty.
        window.show();
        QApplication::processEvents();
        return test::readQrCodes(window.grab().toImage());
    }
    static QByteArray claim(const EdgeRuntime& edge, const QString& code, const QString& name = QStringLiteral("Bar"))
    {
        const auto reply = curlEdge(static_cast<quint16>(edge.portShown()), edge.tls.pin, "POST", "/edge/v1/pair/claim",
                                    {QStringLiteral("Content-Type: application/json")},
                                    QByteArray::fromStdString(Json{{"code", toUtf8(code)}, {"device_name", toUtf8(name)}}.dump()));
        // Status and body are joined into one value, as in "403 {...}", so a single comparison
        // covers both.
        return QByteArray::number(reply.status) + ' ' + reply.body;
    }

    ScriptedNetworkInterfaces lan;
};

TEST_F(EdgeAppTest, TheQrCarriesThePayloadShownAndATabletClaimsItsCodeWithThePin)
{
    auto window = open({QStringLiteral("192.168.1.40")});
    EXPECT_EQ(pairing(*window).shows(), EdgePairingCard::Shows::button);
    EXPECT_EQ(scannedQr(*window), QByteArray()) << "no code before one is asked for";

    press(*window, "edge_pair_button");
    ASSERT_TRUE(window->code());
    const EdgePairingPayload payload = window->payloadFor(*window->code());
    EXPECT_EQ(payload.host, QStringLiteral("192.168.1.40"));
    // The start asked for port 0, so the payload must carry the port the system actually gave.
    EXPECT_EQ(payload.port, *window->edge().server->boundPort());
    EXPECT_EQ(payload.pin, window->edge().tls.pin);
    EXPECT_EQ(payload.edgeId, window->edge().identity.edgeId);
    EXPECT_EQ(text(*window, "edge_pair_code"), window->code()->code);
    const QByteArray scanned = scannedQr(*window);
    // Compares the bytes decoded from the picture with the payload, which covers both the drawing
    // of the code and its content.
    ASSERT_EQ(scanned, payload.encode().toUtf8());

    // A tablet does what the payload says: the port and pin it carries (the
    // address is the scripted one, so it goes to loopback).
    const Json read = parseJson(scanned).value_or(Json());
    // Port, pin and code all come from the scanned text and not from the window, so a wrong value
    // in the QR code makes the claim fail.
    const auto reply = curlEdge(static_cast<quint16>(read["port"].get<int>()), fromUtf8(read["pin"].get<std::string>()),
                                "POST", "/edge/v1/pair/claim", {QStringLiteral("Content-Type: application/json")},
                                QByteArray::fromStdString(Json{{"code", read["code"]}, {"device_name", "Bar"}}.dump()));
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    EXPECT_EQ(reply.json()["edge_id"], read["edge_id"]);

    // The window watches nothing: the tablet shows after its next action.
    EXPECT_EQ(text(*window, "edge_devices_count"), QStringLiteral("0"));
    EXPECT_TRUE(shown(*window, "edge_devices_none"));
    // The copy button serves only as the next action here: pressing it makes the window read the
    // device list again.
    press(*window, "edge_pair_copy");
    EXPECT_EQ(text(*window, "edge_devices_count"), QStringLiteral("1"));
    EXPECT_FALSE(shown(*window, "edge_devices_none"));
    const auto* row = window->findChild<QWidget*>(QStringLiteral("edge_device_0"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("edge_device_name"))->text(), QStringLiteral("Bar"));
}

TEST_F(EdgeAppTest, ANewCodeReplacesTheInvitationAndTheEarlierCodeCanNoLongerBeClaimed)
{
    auto window = open({QStringLiteral("10.0.0.7")});
    press(*window, "edge_pair_button");
    // Copied by value, because the window holds just one code and the next press replaces it.
    const EdgePairingCode first = *window->code();
    press(*window, "edge_pair_copy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), window->payloadFor(first).encode());

    press(*window, "edge_pair_new");
    const EdgePairingCode second = *window->code();
    EXPECT_NE(second.code, first.code);
    EXPECT_EQ(text(*window, "edge_pair_code"), second.code);
    EXPECT_EQ(scannedQr(*window), window->payloadFor(second).encode().toUtf8());
    // "Copied" stays while the invitation does, a new code included; the
    // clipboard keeps what was copied.
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("edge_pair_copy"))->text(), QStringLiteral("Copied"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), window->payloadFor(first).encode());

    // The first code is tried while the second is still unclaimed, so the refusal comes from the
    // replacement and not from a finished pairing.
    EXPECT_EQ(claim(window->edge(), first.code), R"(403 {"error":"invalid_code"})");
    EXPECT_TRUE(claim(window->edge(), second.code).startsWith("200 "));
    // The invitation doesn't follow the pairing state: the used code stays.
    press(*window, "edge_refresh_address");
    EXPECT_EQ(text(*window, "edge_pair_code"), second.code);
    EXPECT_EQ(pairing(*window).shows(), EdgePairingCard::Shows::invitation);
}

TEST_F(EdgeAppTest, TheAddressCasesOnAScriptedList)
{
    // One refresh and what the window must show after it; a dash as the line stands for no address
    // and carries no port.
    struct Step {
        QStringList addresses;  // what the next read finds
        QString line;
        bool changed;
        EdgePairingCard::Shows pairing;
    };
    struct Case {
        const char* name;
        QStringList atOpening;
        std::vector<Step> refreshes;
    };
    const QString port = QStringLiteral(":%1");
    using Shows = EdgePairingCard::Shows;
    const Case cases[] = {
        {"lost, then another: the notice only once there is an address again",
         {"192.168.1.40"},
         {{{}, "—", false, Shows::noAddress}, {{"192.168.1.77"}, "192.168.1.77", true, Shows::invitation}}},
        {"none at the first read, one later: nothing to compare with",
         {},
         {{{}, "—", false, Shows::noAddress}, {{"192.168.1.40"}, "192.168.1.40", false, Shows::invitation}}},
        {"changed, then the first one back beside another",
         {"192.168.1.40", "10.0.0.2"},
         {{{"10.0.0.2"}, "10.0.0.2", true, Shows::invitation},
          {{"10.0.0.9", "192.168.1.40"}, "10.0.0.9", false, Shows::invitation}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = open(c.atOpening);
        // Each window gets its own port from the system, so the expected address line has to be
        // built from the one in use.
        const int bound = window->edge().portShown();
        // A code is asked for at once: each refresh below shows what the
        // invitation becomes.
        press(*window, "edge_pair_button");
        EXPECT_FALSE(shown(*window, "edge_address_changed"));
        for (const auto& step : c.refreshes) {
            setAddresses(step.addresses);
            press(*window, "edge_refresh_address");
            EXPECT_EQ(text(*window, "edge_address_line"),
                      step.line == QStringLiteral("—") ? step.line : step.line + port.arg(bound));
            // The window's own answer and the visible notice are checked apart, since the notice
            // could be left standing after the state has changed.
            EXPECT_EQ(window->addressChanged(), step.changed);
            EXPECT_EQ(shown(*window, "edge_address_changed"), step.changed);
            EXPECT_EQ(pairing(*window).shows(), step.pairing);
            // The details list every address found.
            for (int index = 0; index < step.addresses.size(); ++index) {
                const auto* fact =
                    window->findChild<EdgeFact*>(QStringLiteral("edge_detail_address_%1").arg(index));
                ASSERT_NE(fact, nullptr);
                EXPECT_EQ(fact->value(), step.addresses[index]);
            }
            // Looks one past the last index: after a shorter list no row of the longer one may
            // remain. With no addresses, even row 0 must be gone.
            EXPECT_EQ(window->findChild<EdgeFact*>(QStringLiteral("edge_detail_address_%1").arg(step.addresses.size())),
                      nullptr);
        }
    }
}

TEST_F(EdgeAppTest, TheChosenLanguageTurnsThePageAndIsBackAfterARestart)
{
    {
        auto window = open({QStringLiteral("192.168.1.40")});
        EXPECT_EQ(window->layoutDirection(), Qt::LeftToRight);
        // Asked for before the language changes, so that the code is on the page when its reading
        // direction is checked.
        press(*window, "edge_pair_button");
        // Goes through the menu action, which must also move its check mark from English to
        // Arabic; the return to English below calls setLanguage() directly.
        window->findChild<QAction*>(QStringLiteral("edge_language_ar"))->trigger();
        EXPECT_EQ(window->language(), QStringLiteral("ar"));
        EXPECT_EQ(window->layoutDirection(), Qt::RightToLeft);
        EXPECT_EQ(text(*window, "edge_subtitle"), QStringLiteral("نقطة اتصال المطعم"));
        EXPECT_TRUE(window->findChild<QAction*>(QStringLiteral("edge_language_ar"))->isChecked());
        EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("edge_language_en"))->isChecked());
        // Address, code, ids and the fingerprint keep reading left to right.
        for (const char* name : {"edge_address_line", "edge_pair_code", "edge_detail_id_value",
                                 "edge_detail_fingerprint_value", "edge_detail_address_0_value"}) {
            const auto* label = window->findChild<QLabel*>(QString::fromLatin1(name));
            ASSERT_NE(label, nullptr) << name;
            EXPECT_EQ(label->layoutDirection(), Qt::LeftToRight) << name;
        }
        // Compares the whole object, so nothing besides the language may be stored in this file.
        EXPECT_EQ(parseJson(edgeFile(QStringLiteral("preferences.json")).value_or("")), (Json{{"language", "ar"}}));
    }
    // The first window has been destroyed with its scope, so the language can only come from the
    // preferences file.
    auto reopened = open({QStringLiteral("192.168.1.40")});
    EXPECT_EQ(reopened->language(), QStringLiteral("ar"));
    EXPECT_EQ(reopened->layoutDirection(), Qt::RightToLeft);
    // The code shown does not survive.
    EXPECT_FALSE(reopened->code());
    reopened->setLanguage(QStringLiteral("en"));
    EXPECT_EQ(text(*reopened, "edge_subtitle"), QStringLiteral("Restaurant connection point"));
    EXPECT_EQ(parseJson(edgeFile(QStringLiteral("preferences.json")).value_or("")), (Json{{"language", "en"}}));
}

TEST_F(EdgeAppTest, ALanguageThatCannotBeSavedStaysForThisRun)
{
    auto window = open({QStringLiteral("192.168.1.40")});
    // A folder where the file belongs: the write fails.
    QDir().mkpath(edgePath(QStringLiteral("preferences.json")));
    window->setLanguage(QStringLiteral("ar"));
    // The page turns although the write fails; the failure shows only as a single log line.
    EXPECT_EQ(window->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(logCount(QStringLiteral("edge: could not save preferences")), 1) << log().toStdString();
}

TEST_F(EdgeAppTest, TabletsNewestFirstWithShortenedIdsAndTheActiveCount)
{
    // Zone names of this form have their sign reversed: Etc/GMT-3 is three hours ahead of UTC. A
    // pairing at 21:30 UTC on 3 March therefore shows as 00:30 on 4 March, so the date is checked
    // to be local too.
    test::ScopedTimeZone zone("Etc/GMT-3");
    const auto at = [](int day, int hour, int minute) { return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::UTC); };
    // Stored out of order on purpose: by pairing time they run 1, 3 and 2 March, so the rows must
    // be sorted and not just reversed. The middle one also has a removal time, and the last has no
    // name.
    const QList<EdgeDevice> devices{
        {QStringLiteral("dev_0123456789abcdef"), QStringLiteral("Terrace"), QStringLiteral("h1"), at(1, 8, 5), std::nullopt},
        {QStringLiteral("dev_fedcba9876543210"), QStringLiteral("Old bar"), QStringLiteral("h2"), at(3, 21, 30), at(4, 9, 0)},
        {QStringLiteral("tab_8888"), QString(), QStringLiteral("h3"), at(2, 6, 59), std::nullopt},
    };
    Json file = Json::array();
    for (const auto& device : devices)
        file.push_back(device.toJson());
    writeEdgeFile(QStringLiteral("devices.json"), QByteArray::fromStdString(file.dump()));

    auto window = open({QStringLiteral("192.168.1.40")});
    // Counts only the tablets that are not removed: three rows, two active.
    EXPECT_EQ(text(*window, "edge_devices_count"), QStringLiteral("2"));
    struct Row {
        QString name, detail, state;
    };
    // The time shown is that of the pairing, also for the removed tablet, whose removal would read
    // 12:00 local. An empty name falls back to a general label, and an id of eight characters is
    // shown whole.
    const std::vector<Row> expected{
        {"Old bar", "2026-03-04 00:30 · …543210", "Removed"},
        {"Connected tablets", "2026-03-02 09:59 · tab_8888", "Connected"},
        {"Terrace", "2026-03-01 11:05 · …abcdef", "Connected"},
    };
    for (int index = 0; index < int(expected.size()); ++index) {
        SCOPED_TRACE(index);
        const auto* row = window->findChild<QWidget*>(QStringLiteral("edge_device_%1").arg(index));
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("edge_device_name"))->text(), expected[index].name);
        EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("edge_device_detail"))->text(), expected[index].detail);
        EXPECT_EQ(row->findChild<QLabel*>(QStringLiteral("edge_device_state"))->text(), expected[index].state);
    }
    // The limit lies between eight and nine characters: eight stay as they are, nine become an
    // ellipsis and the last six.
    EXPECT_EQ(EdgeDevicesCard::shortDeviceId(QStringLiteral("12345678")), QStringLiteral("12345678"));
    EXPECT_EQ(EdgeDevicesCard::shortDeviceId(QStringLiteral("123456789")), QStringLiteral("…456789"));
}

TEST_F(EdgeAppTest, TheStatusCardSaysWhatTheBranchAndItsOrderStoreHold)
{
    struct Case {
        const char* name;
        std::optional<QString> branch;
        int orders;  // queued here before the window opens
        bool dropStore;
        // Lists the facts that must be visible; those absent from the map must be hidden, which
        // the loop below checks by name.
        std::map<QString, QString> facts;  // name → value; absent ones hidden
        bool notConfigured;
    };
    const Case cases[] = {
        {"no branch", std::nullopt, 0, false, {}, true},
        {"a branch without a till", kBranch.arg(QString()), 0, false,
         {{"edge_health_branch", "5"}, {"edge_health_pending", "0"}, {"edge_health_store", "0"}}, false},
        {"a branch with a till and orders", kBranch.arg(QStringLiteral(R"(,"register_id":2)")), 3, false,
         {{"edge_health_branch", "5"}, {"edge_health_register", "2"}, {"edge_health_pending", "2"},
          {"edge_health_store", "3"}},
         false},
        {"no order store", kBranch.arg(QString()), 0, true,
         {{"edge_health_branch", "5"}, {"edge_health_pending", "Not available"}, {"edge_health_store", "Not available"}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the fixture's folder, so a branch or orders left by the case before
        // would otherwise be read at the next start. That case's window is already destroyed here.
        QDir(edgeRoot()).removeRecursively();
        if (c.branch)
            writeEdgeFile(QStringLiteral("branch.json"), c.branch->toUtf8());
        auto edge = startEdge(EdgeLaunch{0});
        for (int n = 1; n <= c.orders; ++n) {
            const Json request{{"type", "takeaway"}, {"items", Json::array({Json{{"product_id", 1}, {"qty", 1}}})}};
            // The id is made from n, which gives each order its own; save() returns the order that
            // enqueue() then takes.
            EdgeOrder order = edge->orders->save(EdgeOrder::fromRequest(request, 5, edgeNow(), test::orderUuid(n)));
            // One local, two queued: only queued ones wait to be sent.
            if (n > 1)
                edge->orders->enqueue(order, edgeNow());
        }
        // Removes the store from a running edge. The two counts must then say "Not available",
        // since a 0 would claim that there are no orders.
        if (c.dropStore)
            edge->orders.reset();
        // The window takes over the runtime, so the orders and the missing store have to be set up
        // before this line.
        EdgeApp window(std::move(edge));
        settle(window);
        EXPECT_EQ(shown(window, "edge_not_configured"), c.notConfigured);
        for (const char* name : {"edge_health_branch", "edge_health_register", "edge_health_pending", "edge_health_store"}) {
            const auto* fact = window.findChild<EdgeFact*>(QString::fromLatin1(name));
            const auto expected = c.facts.find(QString::fromLatin1(name));
            // A hidden fact still exists as a widget, so it can be looked up either way and only
            // its visibility differs.
            EXPECT_EQ(fact->isVisibleTo(&window), expected != c.facts.end()) << name;
            if (expected != c.facts.end())
                EXPECT_EQ(fact->value(), expected->second) << name;
        }
    }
}

TEST_F(EdgeAppTest, TheChipAndHintSayWhetherTheServerRunsAndTheDetailsOpenOnRequest)
{
    // Takes a port and keeps it for the whole test, so the edge told to use that port cannot bind
    // it and its server stays stopped.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::AnyIPv4, 0));
    auto stopped = open({QStringLiteral("192.168.1.40")}, holder.serverPort());
    const auto* chip = stopped->findChild<TiloStatusChip*>(QStringLiteral("edge_status_chip"));
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->label(), QStringLiteral("Not running"));
    EXPECT_EQ(chip->tone(), TiloTone::error);
    EXPECT_EQ(text(*stopped, "edge_address_hint"), AppLocalizations::english().t(QStringLiteral("edge.offline_hint")));
    // The port shown is the default, in the address line and the payload.
    EXPECT_EQ(text(*stopped, "edge_address_line"), QStringLiteral("192.168.1.40:8788"));

    auto running = open({QStringLiteral("192.168.1.40")});
    chip = running->findChild<TiloStatusChip*>(QStringLiteral("edge_status_chip"));
    EXPECT_EQ(chip->label(), QStringLiteral("Running"));
    EXPECT_EQ(chip->tone(), TiloTone::success);
    EXPECT_EQ(text(*running, "edge_address_hint"), AppLocalizations::english().t(QStringLiteral("edge.online_hint")));

    auto* details = running->findChild<EdgeDetailsCard*>();
    // The details start closed and open only through their toggle, so a change that opens them at
    // start-up fails here.
    EXPECT_FALSE(details->isOpen());
    EXPECT_FALSE(shown(*running, "edge_details_body"));
    press(*running, "edge_details_toggle");
    EXPECT_TRUE(shown(*running, "edge_details_body"));
    // Reads a fact by its object name, so the checks below compare the shown text with the
    // runtime's own values.
    const auto fact = [&](const char* name) { return running->findChild<EdgeFact*>(QString::fromLatin1(name))->value(); };
    EXPECT_EQ(fact("edge_detail_version"), QStringLiteral("1.0.0+14"));
    EXPECT_EQ(fact("edge_detail_id"), running->edge().identity.edgeId);
    EXPECT_EQ(fact("edge_detail_port"), QString::number(running->edge().portShown()));
    EXPECT_EQ(fact("edge_detail_fingerprint"), running->edge().tls.pin);
}

// What the person at the edge computer sees, in both languages: each
// picture is saved for a person to look at, and what it must show is
// checked on the window it was taken of.
TEST_F(EdgeAppTest, ScreenshotsOfEachStateInEnglishAndArabic)
{
    // Holds the port for the case whose server must not run; the other cases let the system pick
    // one.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::AnyIPv4, 0));
    // Two tablets are active and one is removed, so the count checked at the end is 2 and not 3.
    const QList<EdgeDevice> devices{
        {QStringLiteral("dev_0123456789abcdef"), QStringLiteral("Terrace tablet"), QStringLiteral("h1"),
         QDateTime(QDate(2026, 3, 1), QTime(8, 5), Qt::UTC), std::nullopt},
        {QStringLiteral("dev_fedcba9876543210"), QStringLiteral("Bar tablet"), QStringLiteral("h2"),
         QDateTime(QDate(2026, 3, 4), QTime(19, 30), Qt::UTC), std::nullopt},
        {QStringLiteral("dev_00000000000000aa"), QStringLiteral("Old tablet"), QStringLiteral("h3"),
         QDateTime(QDate(2026, 2, 1), QTime(12, 0), Qt::UTC), QDateTime(QDate(2026, 2, 20), QTime(12, 0), Qt::UTC)},
    };
    // Each flag is one preparation step: a file written before the start, or a button pressed
    // after it. The checks at the end are derived from the same flags.
    struct Case {
        const char* name;
        bool configured;
        bool bound;
        QStringList addresses;
        bool invitation;
        bool tablets;
        bool details;
    };
    // The second case asks for an invitation without having an address, which is how the card
    // comes to show its no-address state.
    const Case cases[] = {
        {"unconfigured", false, true, {"192.168.1.40"}, false, false, false},
        {"not_running_no_address", false, false, {}, true, false, false},
        {"invitation", true, true, {"192.168.1.40", "10.0.0.2"}, true, false, false},
        {"configured_tablets", true, true, {"192.168.1.40"}, false, true, true},
        {"address_changed", true, true, {"192.168.1.40"}, true, false, false},
    };
    for (const char* language : {"en", "ar"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + language);
            QDir(edgeRoot()).removeRecursively();
            // Written before the start so that the window opens in the language, instead of being
            // switched afterwards.
            writeEdgeFile(QStringLiteral("preferences.json"), QByteArray(R"({"language":")") + language + "\"}");
            if (c.configured)
                writeEdgeFile(QStringLiteral("branch.json"), kBranch.arg(QStringLiteral(R"(,"register_id":2)")).toUtf8());
            if (c.tablets) {
                Json file = Json::array();
                for (const auto& device : devices)
                    file.push_back(device.toJson());
                writeEdgeFile(QStringLiteral("devices.json"), QByteArray::fromStdString(file.dump()));
            }
            auto window = open(c.addresses, c.bound ? std::optional<int>(0) : std::optional<int>(holder.serverPort()));
            if (c.invitation)
                press(*window, "edge_pair_button");
            if (c.details)
                press(*window, "edge_details_toggle");
            const bool changes = QLatin1String(c.name) == QLatin1String("address_changed");
            if (changes) {
                setAddresses({QStringLiteral("10.0.0.31")});
                press(*window, "edge_refresh_address");
            }
            // Taken after the last button press but before the checks, so a picture exists even
            // for a state whose checks fail.
            test::saveScreenshot(window.get(), QStringLiteral("edge_window_%1_%2").arg(QLatin1String(c.name), QLatin1String(language)));

            EXPECT_EQ(window->layoutDirection(), QLatin1String(language) == QLatin1String("ar") ? Qt::RightToLeft : Qt::LeftToRight);
            EXPECT_EQ(shown(*window, "edge_not_configured"), !c.configured);
            EXPECT_EQ(window->findChild<TiloStatusChip*>(QStringLiteral("edge_status_chip"))->tone(),
                      c.bound ? TiloTone::success : TiloTone::error);
            EXPECT_EQ(shown(*window, "edge_address_changed"), changes);
            // The address is asked of the window because after the change it is no longer the one
            // listed in the case.
            EXPECT_EQ(text(*window, "edge_address_line"),
                      c.addresses.isEmpty() ? QStringLiteral("—")
                                            : primaryAddress(*window) + u':' + QString::number(window->edge().portShown()));
            // Without a request the card shows its button whatever the addresses are; only after
            // one does a missing address matter.
            const auto expectedPairing = !c.invitation            ? EdgePairingCard::Shows::button
                                         : c.addresses.isEmpty() ? EdgePairingCard::Shows::noAddress
                                                                 : EdgePairingCard::Shows::invitation;
            EXPECT_EQ(pairing(*window).shows(), expectedPairing);
            // There is a QR code to scan only while the invitation shows. Reading it in both
            // languages makes sure that the right-to-left page does not mirror or cut it.
            if (expectedPairing == EdgePairingCard::Shows::invitation)
                EXPECT_EQ(scannedQr(*window), window->payloadFor(*window->code()).encode().toUtf8());
            EXPECT_EQ(text(*window, "edge_devices_count"), QString::number(c.tablets ? 2 : 0));
            EXPECT_EQ(shown(*window, "edge_details_body"), c.details);
        }
    }
}

}  // namespace
