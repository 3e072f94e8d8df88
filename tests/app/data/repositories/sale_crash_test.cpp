#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <random>

#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include "data/local/offline_number_ranges_table.h"
#include "data/repositories/order_repository.h"
#include "sql/sql_error.h"
#include "support/power_cut_vfs.h"
#include "../local/local_database_fixture.h"

using namespace tillora;
using tillora::test::CutMode;
using tillora::test::PowerCut;
using tillora::test::runTask;

namespace {

const char* const kWriterFolder = "TILLORA_SALE_WRITER_FOLDER";
const QString kCode = QStringLiteral("crash");
constexpr int kLines = 3;
constexpr int kTenders = 1;

std::shared_ptr<AppDatabase> openIn(const QString& folder, const QString& vfs = {})
{
    auto options = openConnection(DatabaseLocation{.restaurantCode = kCode, .folder = [folder] { return folder; }});
    if (!vfs.isEmpty()) {
        options.vfs = vfs;
        // A checkpoint every few sales, so that cuts land in checkpoints too
        // (at SQLite's 1000 pages one comes every few hundred sales).
        options.setupStatements.append(QStringLiteral("PRAGMA wal_autocheckpoint = 16;"));
    }
    return std::make_shared<AppDatabase>(std::move(options));
}

// A number range large enough for every sale of a test, on the real disk.
void storeNumberRange(const QString& folder)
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
        // Counted per order in one pass each: lines and tenders have no index
        // on their order, and the long power-cut run reads thousands of sales.
        const auto rows = s.select(QStringLiteral(
            "SELECT o.uuid, o.register_checkout, COALESCE(i.n, 0), COALESCE(p.n, 0) FROM orders o "
            "LEFT JOIN (SELECT order_uuid, COUNT(*) AS n FROM order_items GROUP BY order_uuid) i "
            "ON i.order_uuid = o.uuid "
            "LEFT JOIN (SELECT order_uuid, COUNT(*) AS n FROM payments GROUP BY order_uuid) p "
            "ON p.order_uuid = o.uuid"));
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
    storeNumberRange(folder);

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

namespace {

constexpr int kSalesPerRound = 6;
// Disk operations of about six sales with their checkpoints: most cuts land
// among the sales, some in the close that follows them.
constexpr int kMostOperations = 90;

struct CutFigures {
    int cuts = 0;
    int salesReturned = 0;
};

// UUID v4 texts from a seeded source: with them a seed repeats a run exactly.
OrderRepository::UuidMaker seededUuids(std::uint64_t seed)
{
    auto random = std::make_shared<std::mt19937_64>(seed);
    return [random] {
        QByteArray bytes(16, '\0');
        for (int i = 0; i < 16; i += 8) {
            const std::uint64_t word = (*random)();
            std::memcpy(bytes.data() + i, &word, sizeof word);
        }
        bytes[6] = static_cast<char>((bytes[6] & 0x0f) | 0x40);
        bytes[8] = static_cast<char>((bytes[8] & 0x3f) | 0x80);
        return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces);
    };
}

// `rounds` times: stores sales through the power-cut disk, cuts the power (at
// a random disk operation, or right after a chosen sale returned), brings it
// back and reads the file through the real disk.
CutFigures cutThePowerUnderSales(const QString& folder, CutMode mode, std::uint64_t seed, int rounds)
{
    PowerCut power(mode, seed);
    test::PowerCutVfs vfs(power);
    std::mt19937_64& random = power.random();
    const OrderRepository::UuidMaker makeUuid = seededUuids(seed + 1);
    CutFigures figures;
    QSet<QString> returned;
    qsizetype storedBefore = 0;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        const bool afterASale = std::uniform_int_distribution<int>(0, 3)(random) == 0;
        const int saleBeforeTheCut = std::uniform_int_distribution<int>(0, kSalesPerRound - 1)(random);
        if (!afterASale)
            power.cutAfter(std::uniform_int_distribution<std::uint64_t>(1, kMostOperations)(random));

        int returnedThisRound = 0;
        {
            auto db = openIn(folder, vfs.name());
            OrderRepository repository(db, makeUuid);
            for (int i = 0; i < kSalesPerRound && !power.isOff(); ++i) {
                try {
                    returned.insert(runTask(repository.createSale(crashSale())).uuid);
                    ++returnedThisRound;
                } catch (const sql::SqlError& e) {
                    if (!power.isOff())
                        ADD_FAILURE() << "a sale failed with the power on: " << e.what();
                    break;  // the disk went away under this sale
                }
                if (afterASale && i == saleBeforeTheCut)
                    power.cutNow();
            }
            runTask(db->close());
        }
        power.cutNow();  // when it did not come yet: after the close
        power.restore();
        ++figures.cuts;
        figures.salesReturned += returnedThisRound;

        auto db = openIn(folder);
        const StoredState state = runTask(readStored(db));
        runTask(db->close());
        EXPECT_EQ(state.integrity, "ok");
        for (const QString& uuid : std::as_const(returned)) {
            if (!state.orders.contains(uuid)) {
                ADD_FAILURE() << "a sale whose createSale returned is gone: " << uuid.toStdString();
                return figures;
            }
        }
        EXPECT_TRUE(state.incomplete.isEmpty()) << "partial sales: " << state.incomplete.join(", ").toStdString();
        EXPECT_EQ(QSet<QString>(state.reservedNumbers.begin(), state.reservedNumbers.end()).size(),
                  state.reservedNumbers.size())
            << "an order number was used twice";
        EXPECT_EQ(state.nextSerial - 1, state.orders.size()) << "a serial was consumed without its sale";
        EXPECT_LE(state.orders.size() - storedBefore, returnedThisRound + 1)
            << "only the sale under way at the cut may be there without having returned";
        storedBefore = state.orders.size();
        for (const QString& uuid : state.orders)
            returned.insert(uuid);  // from now on it must stay too
        if (testing::Test::HasFailure())
            return figures;
    }
    return figures;
}

// TILLORA_POWER_CUT_SEED repeats a run; otherwise each run takes a new seed.
std::uint64_t powerCutSeed()
{
    const QByteArray given = qgetenv("TILLORA_POWER_CUT_SEED");
    return given.isEmpty() ? (std::uint64_t(std::random_device{}()) << 32) | std::random_device{}()
                           : given.toULongLong();
}

class SalePowerCutTest : public testing::TestWithParam<CutMode> {};

}  // namespace

// The SIGKILL test above keeps what the operating system has cached; a power
// cut keeps only what reached the disk.
TEST_P(SalePowerCutTest, NoReturnedSaleLostNoPartOneNoNumberTwiceAtAnyCut)
{
    const std::uint64_t seed = powerCutSeed();
    SCOPED_TRACE(testing::Message() << "TILLORA_POWER_CUT_SEED=" << seed);
    QTemporaryDir dir;
    storeNumberRange(dir.path());
    const CutFigures figures = cutThePowerUnderSales(dir.path(), GetParam(), seed, 300);
    RecordProperty("seed", std::to_string(seed));
    RecordProperty("sales_returned", figures.salesReturned);
    if (!HasFailure())
        EXPECT_GT(figures.salesReturned, 300) << "most rounds store sales before their cut";
}

INSTANTIATE_TEST_SUITE_P(BothModes, SalePowerCutTest,
                         testing::Values(CutMode::dropUnsynced, CutMode::keepSomeTorn),
                         [](const testing::TestParamInfo<CutMode>& info) { return test::cutModeName(info.param); });

// The long run, by hand: --gtest_also_run_disabled_tests
// --gtest_filter='SalePowerCutStress.*' [TILLORA_POWER_CUT_ROUNDS=n per mode].
TEST(SalePowerCutStress, DISABLED_ThousandsOfCutsInBothModes)
{
    const std::uint64_t seed = powerCutSeed();
    SCOPED_TRACE(testing::Message() << "TILLORA_POWER_CUT_SEED=" << seed);
    const int rounds = qEnvironmentVariableIsSet("TILLORA_POWER_CUT_ROUNDS")
                           ? qEnvironmentVariableIntValue("TILLORA_POWER_CUT_ROUNDS")
                           : 2500;
    for (CutMode mode : {CutMode::dropUnsynced, CutMode::keepSomeTorn}) {
        QTemporaryDir dir;
        storeNumberRange(dir.path());
        const CutFigures figures = cutThePowerUnderSales(dir.path(), mode, seed, rounds);
        std::cout << test::cutModeName(mode) << ": seed " << seed << ", " << figures.cuts << " cuts, "
                  << figures.salesReturned << " sales returned" << (testing::Test::HasFailure() ? "" : ", none lost")
                  << std::endl;
    }
}
