/*
 * Pins down how the PIN digest and the cached permission keys are stored on disk, and how a
 * permission state answers whether an action is allowed. Both stores name their file after an
 * account, so the tests write raw bytes under fileName() and read them back through load(). The
 * tests that use files make a DecidedSupportFolder first. The naming and permission answers are
 * plain functions of their input and need no folder.
 */
#include <gtest/gtest.h>


#include "data/lock_store.h"
#include "data/permissions_cache.h"
#include "support/temp_support_folder.h"

using namespace tillora;

namespace {

// Expected names worked out by hand from the naming rules (SHA-256 by an
// independent tool); they must never change, or stored PINs and caches are lost.
TEST(AccountFileNamesTest, LockPinAndPermissionFileNamesByteForByte)
{
    // The PIN file name ends in 16 hex digits and the permission file name in 64 plus ".json". The
    // digits differ even for the same account, so one name can't be worked out from the other by
    // cutting it short.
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
    test::DecidedSupportFolder folder;
    const QString account = QStringLiteral("demo:sara@demo.test");
    EXPECT_EQ(LockStore::load(account), std::nullopt);
    LockStore::save(account, hashLockPin(QStringLiteral("4821")));
    EXPECT_EQ(folder.contents(LockStore::fileName(account)), hashLockPin(QStringLiteral("4821")).toUtf8()) << "no line end";
    EXPECT_EQ(LockStore::load(account), hashLockPin(QStringLiteral("4821")));

    // Blanks and line ends are trimmed on both sides, but what is left is not checked to be a
    // digest: "abc" comes back as it stands.
    folder.write(LockStore::fileName(account), "  abc\r\n");
    EXPECT_EQ(LockStore::load(account), QStringLiteral("abc"));
    folder.write(LockStore::fileName(account), " \n");
    EXPECT_EQ(LockStore::load(account), std::nullopt) << "an empty file is no PIN";
}

TEST(PermissionsCacheTest, KeepsKeysInOrderWithoutRepeats)
{
    test::DecidedSupportFolder folder;
    const QString account = QStringLiteral("demo:sara@demo.test");
    EXPECT_EQ(PermissionsCache::load(account), std::nullopt);
    // The repeated key keeps its first place, so three keys go in and two are written, as a
    // compact JSON array.
    PermissionsCache::save(account, PermissionState::ofKeys({QStringLiteral("admin.orders.index"),
                                                 QStringLiteral("admin.pos.index"),
                                                 QStringLiteral("admin.orders.index")}));
    EXPECT_EQ(folder.contents(PermissionsCache::fileName(account)), QByteArray(R"(["admin.orders.index","admin.pos.index"])"));
    const auto loaded = PermissionsCache::load(account);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->form(), PermissionState::Form::keys);
    EXPECT_EQ(loaded->keys(), (QStringList{QStringLiteral("admin.orders.index"), QStringLiteral("admin.pos.index")}));

    // A saved empty set must stay different from no cache: the first loads as a state with no
    // keys, the second as nullopt. Mixing them up would make a role without rights look like one
    // never fetched.
    PermissionsCache::save(account, PermissionState::ofKeys({}));
    EXPECT_EQ(folder.contents(PermissionsCache::fileName(account)), QByteArray("[]"));
    EXPECT_EQ(PermissionsCache::load(account), PermissionState::ofKeys({})) << "an empty array is a role without permissions";

    folder.write(PermissionsCache::fileName(account), R"({"admin.orders.index":true})");
    EXPECT_EQ(PermissionsCache::load(account), std::nullopt) << "an object is not a cached set";
    // An element that is not text does not spoil the array. The number 5 is kept as the key "5".
    folder.write(PermissionsCache::fileName(account), "[\"admin.a.b\", 5]");
    EXPECT_EQ(PermissionsCache::load(account), PermissionState::ofKeys({QStringLiteral("admin.a.b"), QStringLiteral("5")}));
}

TEST(AllowedTest, AnswersByTheFormOfTheState)
{
    // For a set of keys the answer matches a lookup of permissionKey's result: "stock-movements"
    // with "index" becomes "admin.stock_movements.index", which the cashier has. The action is
    // taken as written, so "pay_all" misses "admin.orders.pay-all". The everything and none forms
    // answer without regard to the names.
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
    // Each hyphen in the resource becomes an underscore, while the one in the action stays.
    EXPECT_EQ(permissionKey(QStringLiteral("a-b-c"), QStringLiteral("x-y")), QStringLiteral("admin.a_b_c.x-y"));
}

}  // namespace
