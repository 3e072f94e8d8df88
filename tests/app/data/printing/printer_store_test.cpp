/*
 * Pins how the till's printer list is kept in its file and how printers are picked from it for a
 * role. Most tests write raw bytes into a temporary support folder and load them through a new
 * store, which shows the defaults, the lenient conversions and the damage that rejects a whole
 * file. Others save a list and compare the exact bytes, so a change to key order or to the
 * handling of nulls fails here. The folder has to be decided before a store is used, because the
 * file is looked for inside it.
 */
#include <gtest/gtest.h>

#include <QUuid>

#include "data/diagnostics.h"
#include "data/printing/printer_store.h"
#include "support/run_task.h"
#include "support/temp_support_folder.h"

using namespace tillora;

namespace {

// Replaces the file and reads it through a new store, so the result comes from these bytes and not
// from an earlier load.
std::vector<ReceiptPrinter> loadFrom(const test::DecidedSupportFolder& folder, const QByteArray& contents)
{
    folder.write(QLatin1String(PrinterStore::fileName), contents);
    return test::runTask(PrinterStore().load());
}

TEST(PrinterStoreTest, AMinimalEntryTakesTheDefaults)
{
    test::DecidedSupportFolder folder;
    auto printers = loadFrom(folder, R"([{"name":"Grill","role":"kitchen","host":"10.0.0.9"}])");
    ASSERT_EQ(printers.size(), 1u);
    const auto& p = printers[0];
    EXPECT_EQ(p.name, QStringLiteral("Grill"));
    EXPECT_EQ(p.role, PrinterRole::kitchen);
    EXPECT_EQ(p.connection, PrinterConnection::network);
    EXPECT_EQ(p.host, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(p.port, 9100);
    EXPECT_EQ(p.widthDots, 576);
    EXPECT_TRUE(p.categoryIds.empty());
    EXPECT_TRUE(p.active);
    EXPECT_FALSE(p.backOffice);
    // An entry without an id is given a random UUID (version 4), so only its form can be checked,
    // not its value.
    EXPECT_EQ(QUuid::fromString(p.id).version(), QUuid::Random);
}

TEST(PrinterStoreTest, LenientEnumsTruncatedNumbersAndALink)
{
    test::DecidedSupportFolder folder;
    auto printers = loadFrom(folder, R"([
        {"id":"a","role":"Kitchen","connection":"usb","port":9100.0,"categoryIds":[3,4.9],"widthDots":384},
        {"id":7,"name":12,"connection":"dialog","active":false,
         "backOffice":{"id":5,"role":"kitchen","port":null,"widthDots":null,"active":null}}
    ])");
    ASSERT_EQ(printers.size(), 2u);
    // Enum names are matched by exact case: "Kitchen" is not "kitchen" and becomes cashier, and
    // the unknown "usb" becomes network. Neither rejects the entry.
    EXPECT_EQ(printers[0].role, PrinterRole::cashier);
    EXPECT_EQ(printers[0].connection, PrinterConnection::network);
    EXPECT_EQ(printers[0].port, 9100);
    // Fractions are cut off, not rounded: 4.9 becomes category 4, just as 9100.0 becomes port
    // 9100.
    EXPECT_EQ(printers[0].categoryIds, (std::vector<qint64>{3, 4}));
    EXPECT_EQ(printers[0].widthDots, 384);
    // A number is accepted where the id or the name should be text, and is kept as its digits: 7
    // becomes "7" and 12 becomes "12".
    EXPECT_EQ(printers[1].id, QStringLiteral("7"));
    EXPECT_EQ(printers[1].name, QStringLiteral("12"));
    EXPECT_EQ(printers[1].connection, PrinterConnection::dialog);
    EXPECT_FALSE(printers[1].active);
    ASSERT_TRUE(printers[1].backOffice);
    EXPECT_EQ(printers[1].backOffice->id, 5);
    EXPECT_EQ(printers[1].backOffice->role, PrinterRole::kitchen);
    // A null means different things by field. The link's port stays empty, while its active flag
    // falls back to true.
    EXPECT_FALSE(printers[1].backOffice->port);
    EXPECT_TRUE(printers[1].backOffice->active);
}

TEST(PrinterStoreTest, AnythingWrongGivesTheEmptyListAndKeepsTheFileAside)
{
    test::DecidedSupportFolder folder;
    // Logging starts after the folder is decided, since the log is read back from that folder at
    // the end.
    Diagnostics::resetForTesting();
    Diagnostics::init();
    EXPECT_TRUE(test::runTask(PrinterStore().load()).empty()) << "no file";
    EXPECT_FALSE(folder.contents(QLatin1String(PrinterStore::unreadableFileName))) << "a missing file is not damage";
    // One bad entry rejects the whole list, the good entries before it included. An empty file
    // counts as damage, unlike a missing one. The leniency for numbers does not reach every text
    // field: a printer's host of 9100 and a link's name of 3 are both refused, though a printer's
    // own name may be a number.
    for (const QByteArray& bad : {QByteArray("not json"), QByteArray(""), QByteArray(R"({"id":"a"})"),
                                 QByteArray(R"([{"id":"a"}, 3])"), QByteArray(R"([{"id":"a"},{"host":9100}])"),
                                 QByteArray(R"([{"active":"yes"}])"), QByteArray(R"([{"categoryIds":["3"]}])"),
                                 QByteArray(R"([{"backOffice":[]}])"), QByteArray(R"([{"backOffice":{"name":3}}])")}) {
        EXPECT_TRUE(loadFrom(folder, bad).empty()) << bad.toStdString();
        // The damaged set-up survives the save that follows.
        test::runTask(PrinterStore().save({}));
        // All rounds share one folder, so the kept file must be replaced by the newest damaged
        // contents each time; keeping the first one would fail from the second round on.
        EXPECT_EQ(folder.contents(QLatin1String(PrinterStore::unreadableFileName)), bad) << bad.toStdString();
        EXPECT_EQ(folder.contents(QLatin1String(PrinterStore::fileName)), QByteArray("[]"));
    }
    // A missing log becomes empty bytes, so the checks below fail with a message instead of
    // reading an empty optional.
    const auto log = folder.contents(QStringLiteral("tillora-diagnostics.log")).value_or(QByteArray());
    EXPECT_TRUE(log.contains(" printers\nprinter file could not be read")) << log.left(400).toStdString();
    EXPECT_TRUE(log.contains("the file was kept as")) << log.left(400).toStdString();
    Diagnostics::resetForTesting();
}

// Every field, both kinds of link and the nulls: what save writes, load
// reads back to the same list, and saving that writes the same bytes.
TEST(PrinterStoreTest, SaveThenLoadIsTheSameListByteForByte)
{
    test::DecidedSupportFolder folder;
    ReceiptPrinter kitchen;
    kitchen.id = QStringLiteral("bo-12");
    kitchen.name = QStringLiteral("مطبخ Grill");
    kitchen.role = PrinterRole::kitchen;
    kitchen.host = QStringLiteral("10.0.0.9");
    kitchen.port = 9101;
    kitchen.kitchenId = QStringLiteral("k-2");
    kitchen.categoryIds = {3, 4};
    kitchen.widthDots = 384;
    // The link differs from the printer on purpose: its port and width are empty and it is
    // inactive, while the printer has 9101, 384 and is active. A mix-up of the two sets of fields
    // would show in the bytes.
    kitchen.backOffice = BackOfficeLink{12, QStringLiteral("Grill"), PrinterRole::kitchen, QStringLiteral("10.0.0.9"),
                                        std::nullopt, std::nullopt, QStringLiteral("k-2"), false};
    // Role, port, width and host are left unset here, so the expected text also shows that
    // defaults are written out: cashier, 9100, 576 and null.
    ReceiptPrinter desk;
    desk.id = QStringLiteral("7f0c");
    desk.name = QStringLiteral("Desk");
    desk.connection = PrinterConnection::system;
    desk.printerUrl = QStringLiteral("EPSON_TM");
    desk.printerName = QStringLiteral("EPSON TM-T20");
    desk.active = false;
    const std::vector<ReceiptPrinter> printers{kitchen, desk};

    test::runTask(PrinterStore().save(printers));
    const QByteArray written = folder.contents(QLatin1String(PrinterStore::fileName)).value_or(QByteArray());
    // The comparison is on bytes: keys stand in a fixed order, empty values are written as null
    // instead of being left out, there is no white space between tokens, and Arabic text stands as
    // plain UTF-8 without escapes.
    EXPECT_EQ(written,
              QByteArray(R"([{"id":"bo-12","name":"مطبخ Grill","role":"kitchen","connection":"network",)"
                         R"("host":"10.0.0.9","port":9101,"printerUrl":null,"printerName":null,"kitchenId":"k-2",)"
                         R"("categoryIds":[3,4],"widthDots":384,"active":true,"backOffice":{"id":12,"name":"Grill",)"
                         R"("role":"kitchen","host":"10.0.0.9","port":null,"widthDots":null,"kitchenId":"k-2",)"
                         R"("active":false}},{"id":"7f0c","name":"Desk","role":"cashier","connection":"system",)"
                         R"("host":null,"port":9100,"printerUrl":"EPSON_TM","printerName":"EPSON TM-T20",)"
                         R"("kitchenId":null,"categoryIds":[],"widthDots":576,"active":false,"backOffice":null}])"));
    const auto loaded = test::runTask(PrinterStore().load());
    EXPECT_EQ(loaded, printers);
    test::runTask(PrinterStore().save(loaded));
    EXPECT_EQ(folder.contents(QLatin1String(PrinterStore::fileName)), written);
}

TEST(PrinterStoreTest, PrintersForRoleKeepsActiveReachablePrintersOfThatRoleInOrder)
{
    const auto printer = [](const char* id, PrinterRole role, PrinterConnection connection, bool active,
                            std::optional<QString> host, std::optional<QString> url) {
        ReceiptPrinter p;
        p.id = QString::fromLatin1(id);
        p.role = role;
        p.connection = connection;
        p.active = active;
        p.host = std::move(host);
        p.printerUrl = std::move(url);
        return p;
    };
    using R = PrinterRole;
    using C = PrinterConnection;
    // Kept and dropped printers are interleaved, so the result also shows that the order of the
    // list is held.
    const std::vector<ReceiptPrinter> all{
        printer("net", R::cashier, C::network, true, QStringLiteral("10.0.0.5"), std::nullopt),
        printer("os-no-url", R::cashier, C::system, true, std::nullopt, std::nullopt),
        printer("dialog-off", R::cashier, C::dialog, false, std::nullopt, std::nullopt),
        printer("kitchen", R::kitchen, C::network, true, QStringLiteral("10.0.0.6"), std::nullopt),
        printer("dialog", R::cashier, C::dialog, true, std::nullopt, std::nullopt),
        printer("blank-host", R::cashier, C::network, true, QStringLiteral(" "), std::nullopt),
        printer("empty-host", R::cashier, C::network, true, QString(), std::nullopt),
        printer("os", R::cashier, C::system, true, std::nullopt, QStringLiteral("EPSON")),
        printer("os-empty-url", R::cashier, C::system, true, std::nullopt, QString()),
    };
    std::vector<QString> ids;
    for (const auto& chosen : printersForRole(all, PrinterRole::cashier))
        ids.push_back(chosen.id);
    // What makes a printer reachable depends on its connection: network needs a host, system needs
    // a printer URL, and dialog needs neither. An empty string counts as missing, but the host is
    // not trimmed, so the single space of "blank-host" passes.
    EXPECT_EQ(ids, (std::vector<QString>{"net", "dialog", "blank-host", "os"}));
    ASSERT_EQ(printersForRole(all, PrinterRole::kitchen).size(), 1u);
    EXPECT_TRUE(printersForRole({}, PrinterRole::cashier).empty());
}

}  // namespace
