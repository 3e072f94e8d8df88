#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "data/lock_store.h"
#include "data/permissions_cache.h"

using namespace tillora;

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Expected names worked out by hand from the naming rules (SHA-256 by an
// independent tool); they must never change, or stored PINs and caches are lost.
TEST(AccountFileNamesTest, LockPinAndPermissionFileNamesByteForByte)
{
    struct Case {
        const char* account;
        const char* lockPin;
        const char* permissions;
    } cases[] = {
        {"default:default", "tillora_lock_pin_1925769426a43383",
         "tillora_permissions_265db573b8e128c231453ecca9b0ce50211b2fc08d57eca80e06de5d0fc4bb5f.json"},
        {"demo:default", "tillora_lock_pin_c5ea715f1426af60",
         "tillora_permissions_38a9f28310fd5ecee0fccf77dbc4bb785fd419106b897a1d07a22170799cb705.json"},
        {"demo:sara@demo.test", "tillora_lock_pin_efdf8eac780b40fc",
         "tillora_permissions_318e568234ee0d2c5cd85fee56f0202b1b6713f8d216e7b13a8721d5b2cf71ac.json"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LockStore::fileName(QString::fromUtf8(c.account)).toUtf8(), QByteArray(c.lockPin)) << c.account;
        EXPECT_EQ(PermissionsCache::fileName(QString::fromUtf8(c.account)).toUtf8(), QByteArray(c.permissions))
            << c.account;
    }
    EXPECT_EQ(hashLockPin(QStringLiteral("4821")),
              QStringLiteral("c876de6001178bdf0f686f3925540a2bf592c3eecbf6215ff50f89b26be43641"));
}

TEST(LockStoreTest, SavesTheDigestAloneAndReadsItTrimmed)
{
    QTemporaryDir dir;
    LockStore store(dir.path());
    const QString account = QStringLiteral("demo:sara@demo.test");
    EXPECT_EQ(store.load(account), std::nullopt);
    store.save(account, hashLockPin(QStringLiteral("4821")));
    EXPECT_EQ(readAll(store.file(account)), hashLockPin(QStringLiteral("4821")).toUtf8()) << "no line end";
    EXPECT_EQ(store.load(account), hashLockPin(QStringLiteral("4821")));

    writeAll(store.file(account), "  abc\r\n");
    EXPECT_EQ(store.load(account), QStringLiteral("abc"));
    writeAll(store.file(account), " \n");
    EXPECT_EQ(store.load(account), std::nullopt) << "an empty file is no PIN";
}

TEST(PermissionsCacheTest, KeepsKeysInOrderWithoutRepeats)
{
    QTemporaryDir dir;
    PermissionsCache cache(dir.path());
    const QString account = QStringLiteral("demo:sara@demo.test");
    EXPECT_EQ(cache.load(account), std::nullopt);
    cache.save(account, PermissionState::ofKeys({QStringLiteral("admin.orders.index"),
                                                 QStringLiteral("admin.pos.index"),
                                                 QStringLiteral("admin.orders.index")}));
    EXPECT_EQ(readAll(cache.file(account)), QByteArray(R"(["admin.orders.index","admin.pos.index"])"));
    const auto loaded = cache.load(account);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->form(), PermissionState::Form::keys);
    EXPECT_EQ(loaded->keys(), (QStringList{QStringLiteral("admin.orders.index"), QStringLiteral("admin.pos.index")}));

    cache.save(account, PermissionState::ofKeys({}));
    EXPECT_EQ(readAll(cache.file(account)), QByteArray("[]"));
    EXPECT_EQ(cache.load(account), PermissionState::ofKeys({})) << "an empty array is a role without permissions";

    writeAll(cache.file(account), R"({"admin.orders.index":true})");
    EXPECT_EQ(cache.load(account), std::nullopt) << "an object is not a cached set";
    writeAll(cache.file(account), "[\"admin.a.b\", 5]");
    EXPECT_EQ(cache.load(account), PermissionState::ofKeys({QStringLiteral("admin.a.b"), QStringLiteral("5")}));
}

TEST(AllowedTest, AnswersByTheFormOfTheState)
{
    const auto cashier = PermissionState::ofKeys({QStringLiteral("admin.stock_movements.index"),
                                                  QStringLiteral("admin.orders.pay-all")});
    struct Case {
        PermissionState state;
        const char* resource;
        const char* action;
        bool expected;
    } cases[] = {
        {cashier, "stock-movements", "index", true},
        {cashier, "stock_movements", "index", true},
        {cashier, "stock-movements", "edit", false},
        {cashier, "orders", "pay-all", true},  // hyphens in the action stay
        {cashier, "orders", "pay_all", false},
        {cashier, "Orders", "pay-all", false},  // letter case counts
        {PermissionState::everything(), "anything-at-all", "destroy", true},
        {PermissionState::none(), "stock-movements", "index", false},
        {PermissionState::ofKeys({}), "orders", "index", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(allowed(c.state, QString::fromUtf8(c.resource), QString::fromUtf8(c.action)), c.expected)
            << c.resource << "." << c.action;
    EXPECT_EQ(permissionKey(QStringLiteral("a-b-c"), QStringLiteral("x-y")), QStringLiteral("admin.a_b_c.x-y"));
}

}  // namespace
