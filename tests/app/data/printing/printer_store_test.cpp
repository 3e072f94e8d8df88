#include <gtest/gtest.h>

#include <QUuid>

#include "data/printing/printer_store.h"
#include "support/run_task.h"
#include "support/temp_support_folder.h"

using namespace tillora;

namespace {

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
    EXPECT_EQ(printers[0].role, PrinterRole::cashier);
    EXPECT_EQ(printers[0].connection, PrinterConnection::network);
    EXPECT_EQ(printers[0].port, 9100);
    EXPECT_EQ(printers[0].categoryIds, (std::vector<qint64>{3, 4}));
    EXPECT_EQ(printers[0].widthDots, 384);
    EXPECT_EQ(printers[1].id, QStringLiteral("7"));
    EXPECT_EQ(printers[1].name, QStringLiteral("12"));
    EXPECT_EQ(printers[1].connection, PrinterConnection::dialog);
    EXPECT_FALSE(printers[1].active);
    ASSERT_TRUE(printers[1].backOffice);
    EXPECT_EQ(printers[1].backOffice->id, 5);
    EXPECT_EQ(printers[1].backOffice->role, PrinterRole::kitchen);
    EXPECT_FALSE(printers[1].backOffice->port);
    EXPECT_TRUE(printers[1].backOffice->active);
}

TEST(PrinterStoreTest, AnythingWrongGivesTheEmptyListNeverPartOfOne)
{
    test::DecidedSupportFolder folder;
    EXPECT_TRUE(test::runTask(PrinterStore().load()).empty()) << "no file";
    for (const QByteArray& bad : {QByteArray("not json"), QByteArray(R"({"id":"a"})"), QByteArray(R"([{"id":"a"}, 3])"),
                                 QByteArray(R"([{"id":"a"},{"host":9100}])"), QByteArray(R"([{"active":"yes"}])"),
                                 QByteArray(R"([{"categoryIds":["3"]}])"), QByteArray(R"([{"backOffice":[]}])")})
        EXPECT_TRUE(loadFrom(folder, bad).empty()) << bad.toStdString();
}

}  // namespace
