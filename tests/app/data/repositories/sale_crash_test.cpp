#include <gtest/gtest.h>

#include <random>

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>

#include "data/local/offline_number_ranges_table.h"
#include "data/repositories/order_repository.h"
#include "../local/local_database_fixture.h"

using namespace tillora;
using tillora::test::runTask;

namespace {

const char* const kWriterFolder = "TILLORA_SALE_WRITER_FOLDER";
const QString kCode = QStringLiteral("crash");
constexpr int kLines = 3;
constexpr int kTenders = 1;

std::shared_ptr<AppDatabase> openIn(const QString& folder)
{
    return std::make_shared<AppDatabase>(openConnection(DatabaseLocation{.restaurantCode = kCode,
                                                                         .folder = [folder] { return folder; }}));
}

NewSale crashSale()
{
    NewSale sale;
    sale.type = QStringLiteral("takeaway");
    sale.status = QStringLiteral("completed");
    sale.currency = QStringLiteral("USD");
    sale.branchId = 1;
    sale.total = 9.0;
    for (int i = 0; i < kLines; ++i)
        sale.lines.push_back(NewSaleLine{QStringLiteral("p"), QStringLiteral("Tea"), 1, 3.0, 0.0});
    for (int i = 0; i < kTenders; ++i)
        sale.tenders.push_back(NewSaleTender{QStringLiteral("cash"), 9.0, QStringLiteral("USD")});
    sale.checkout = Json{{"register_id", 1}, {"session_id", 7}};
    return sale;
}

// The uuids whose createSale had returned: complete lines of the log only (a
// kill may cut the last one).
QStringList returnedSales(const QString& folder)
{
    QFile log(folder + QStringLiteral("/returned.log"));
    if (!log.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(log.readAll());
    QStringList lines = text.split(u'\n');
    lines.removeLast();  // empty after the last line end, or a cut line
    return lines;
}

struct StoredState {
    QSet<QString> orders;
    QStringList incomplete;
    QStringList reservedNumbers;
    qint64 nextSerial = 0;
    QString integrity;
};

QCoro::Task<StoredState> readStored(std::shared_ptr<AppDatabase> db)
{
    co_return co_await db->sql().run([](sql::SqlSession& s) {
        StoredState state;
        state.integrity = std::get<QString>(s.selectOne(QStringLiteral("PRAGMA integrity_check"))->at(0));
        const auto rows = s.select(QStringLiteral(
            "SELECT o.uuid, o.register_checkout, (SELECT COUNT(*) FROM order_items i WHERE i.order_uuid = o.uuid), "
            "(SELECT COUNT(*) FROM payments p WHERE p.order_uuid = o.uuid) FROM orders o"));
        for (const auto& row : rows) {
            const QString uuid = std::get<QString>(row.at(0));
            state.orders.insert(uuid);
            if (std::get<qint64>(row.at(2)) != kLines || std::get<qint64>(row.at(3)) != kTenders)
                state.incomplete.append(uuid);
            const auto snapshot = parseJson(std::get<QString>(row.at(1)).toUtf8());
            state.reservedNumbers.append(fromUtf8((*snapshot)["reserved_order_number"].get<std::string>()));
        }
        state.nextSerial = offlineNumberRangesTable.select(s).at(0).nextSerial;
        return state;
    });
}

}  // namespace

// The child of the crash test: stores sales until it is killed. Run only by
// SaleCrashTest, through its environment.
TEST(SaleWriterChild, DISABLED_StoresSalesUntilKilled)
{
    const QString folder = qEnvironmentVariable(kWriterFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "only the crash test runs this";
    auto db = openIn(folder);
    OrderRepository repository(db);
    QFile log(folder + QStringLiteral("/returned.log"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered));
    for (int i = 0; i < 100000; ++i) {
        const OrderRow row = runTask(repository.createSale(crashSale()));
        // Written after createSale returned: every logged sale must survive.
        log.write((row.uuid + u'\n').toUtf8());
    }
}

TEST(SaleCrashTest, KilledWriterLosesNoReturnedSaleLeavesNoPartOneAndRepeatsNoNumber)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    {
        auto db = openIn(folder);
        const QString from = QDateTime::currentDateTimeUtc().addDays(-1).toString(Qt::ISODate);
        const QString until = QDateTime::currentDateTimeUtc().addDays(1).toString(Qt::ISODate);
        runTask(OrderRepository(db).cacheNumberRanges(Json::array({Json{{"id", "range"}, {"branch_id", 1},
                                                                        {"register_id", 1}, {"from", toUtf8(from)},
                                                                        {"until", toUtf8(until)}, {"first_serial", 1},
                                                                        {"last_serial", 100000000}}})));
        runTask(db->close());
    }

    const unsigned seed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "random seed " << seed);
    std::mt19937 random(seed);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kWriterFolder), folder);

    constexpr int kRounds = 25;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        const qsizetype before = returnedSales(folder).size();
        QProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_also_run_disabled_tests"),
                     QStringLiteral("--gtest_filter=SaleWriterChild.DISABLED_StoresSalesUntilKilled")});
        ASSERT_TRUE(child.waitForStarted());
        // Once it is storing, kill it at a random moment within the next 30 ms.
        ASSERT_TRUE(test::waitUntil([&] { return returnedSales(folder).size() > before; }, std::chrono::seconds(30)));
        QThread::usleep(std::uniform_int_distribution<unsigned>(0, 30000)(random));
        child.kill();  // SIGKILL
        ASSERT_TRUE(child.waitForFinished());

        auto db = openIn(folder);
        const StoredState state = runTask(readStored(db));
        runTask(db->close());
        EXPECT_EQ(state.integrity, "ok");
        const QStringList returned = returnedSales(folder);
        for (const auto& uuid : returned)
            ASSERT_TRUE(state.orders.contains(uuid)) << "a sale whose createSale returned is gone: " << uuid.toStdString();
        EXPECT_TRUE(state.incomplete.isEmpty()) << "partial sales: " << state.incomplete.join(", ").toStdString();
        EXPECT_EQ(QSet<QString>(state.reservedNumbers.begin(), state.reservedNumbers.end()).size(),
                  state.reservedNumbers.size())
            << "an order number was used twice";
        // A serial is consumed only with its sale.
        EXPECT_EQ(state.nextSerial - 1, state.orders.size());
        ASSERT_GE(state.orders.size(), returned.size());
        if (round == kRounds - 1)
            RecordProperty("sales_stored", static_cast<int>(state.orders.size()));
    }
}
