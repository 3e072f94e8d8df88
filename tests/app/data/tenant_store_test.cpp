/*
 * Covers the path of a restaurant's code from typed text to host name and to the file that
 * remembers it. Normalizing cuts the code out of pasted text, validation decides whether it may be
 * used, and the URL functions fill it into a template, returning an empty string for an invalid
 * code. TenantStore keeps one code in the support folder, and the notifier joins these parts:
 * select normalizes, validates, saves and only then changes the state. Tests that touch the store
 * first set up a support folder of their own.
 */
#include <gtest/gtest.h>

#include <QUrl>

#include "build_settings.h"
#include "data/tenant_slug.h"
#include "data/tenant_store.h"
#include "support/temp_support_folder.h"

using namespace tillora;
using tillora::test::DecidedSupportFolder;

TEST(TenantSlugTest, NormalizesPastedAddressesAndBareCodes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ftp://a.b/c", "a"},
        {"acme/", "acme"},
        {".acme", ""},
        {"  Acme \n", "acme"},
        {"https://Acme.tillora.app/api/v1", "acme"},
        {"HTTPS://acme", "acme"},
        {"acme-2", "acme-2"},
        // Only one scheme is taken off, and only one of letters.
        {"http://https://acme", "https:"},
        {"h2://acme", "h2:"},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(normalizeTenantSlug(QString::fromUtf8(text)), QString::fromUtf8(expected)) << text;
}

TEST(TenantSlugTest, ValidCodes)
{
    // A hyphen may end a code but not start it. The case "acme\n" matters because a pattern closed
    // with $ also matches before a final line break, so the whole text has to be matched.
    const std::pair<const char*, bool> cases[] = {
        {"acme", true},  {"acme-", true},   {"0", true},          {"a-b-9", true},
        {"-acme", false}, {"Acme", false},  {"", false},          {"acme.evil.com", false},
        {"acme/x", false}, {"acme x", false}, {"acme\n", false},  {"ácme", false},
        {"acme@evil", false}, {"{tenant}", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(isValidTenantSlug(QString::fromUtf8(text)), valid) << text;
}

TEST(TenantSlugTest, UrlHasTheCodeAsFirstHostLabel)
{
    EXPECT_EQ(tenantUrlTemplate(), QString::fromUtf8(build::kTenantUrlTemplate));
    const QString url = tenantUrlFor("acme");
    EXPECT_EQ(url, QString(tenantUrlTemplate()).replace("{tenant}", "acme"));
    EXPECT_TRUE(url.startsWith("https://acme.")) << url.toStdString();
    EXPECT_TRUE(url.endsWith("/api/v1"));
    EXPECT_EQ(tenantHostFor("acme"), QUrl(url).host());

    EXPECT_EQ(tenantUrlFor("acme", "https://{tenant}.example.test/api/v1"), "https://acme.example.test/api/v1");
    EXPECT_EQ(tenantHostFor("acme", "https://{tenant}.example.test/api/v1"), "acme.example.test");
    // The filled template has no host that QUrl could find, so the whole filled text is returned
    // instead of an empty string.
    EXPECT_EQ(tenantHostFor("acme", "{tenant} not a url"), "acme not a url");
}

TEST(TenantSlugTest, CodeThatIsNotASlugNeverReachesAUrl)
{
    for (const char* bad : {"evil.com/x?", "evil.com#", "a@evil.com", "Acme", "", "-x", "acme/../x"}) {
        EXPECT_EQ(tenantUrlFor(QString::fromUtf8(bad)), QString()) << bad;
        EXPECT_EQ(tenantHostFor(QString::fromUtf8(bad)), QString()) << bad;
    }
}

TEST(TenantSlugTest, LocalCloudIsMisconfigured)
{
    EXPECT_FALSE(isTenantUrlMisconfigured("https://{tenant}.tillora.app/api/v1"));
    EXPECT_TRUE(isTenantUrlMisconfigured("http://localhost:8080/{tenant}/api/v1"));
    EXPECT_TRUE(isTenantUrlMisconfigured("http://127.0.0.1/api/v1?t={tenant}"));
}

TEST(TenantStoreTest, ReadsOnlyAValidCode)
{
    DecidedSupportFolder folder;
    EXPECT_EQ(TenantStore::load(), std::nullopt) << "no file";

    // Loading trims white space but does not normalize: "Acme" and "evil.com/x" would normalize to
    // "acme" and "evil", yet both are refused. A file that does not hold a proper code counts as
    // no code at all.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"acme", "acme"},
        {"  acme\r\n", "acme"},
        {" \t\n", std::nullopt},
        {"", std::nullopt},
        // Written by hand or by something else: refused, never used in a host or file name.
        {"Acme", std::nullopt},
        {"../../outside", std::nullopt},
        {"evil.com/x", std::nullopt},
        {"\xff\xfe", std::nullopt},
    };
    for (const auto& [contents, expected] : cases) {
        folder.write("tillora_tenant", contents);
        EXPECT_EQ(TenantStore::load(), expected) << contents;
    }
}

TEST(TenantStoreTest, SavesWholeAndClears)
{
    DecidedSupportFolder folder;
    EXPECT_TRUE(TenantStore::save("acme"));
    EXPECT_EQ(folder.contents("tillora_tenant"), QByteArray("acme")) << "no line end";
    EXPECT_TRUE(TenantStore::save("bistro"));
    EXPECT_EQ(TenantStore::load(), "bistro");
    // An invalid code is refused before the file is touched, so the earlier code survives.
    EXPECT_FALSE(TenantStore::save("bad code"));
    EXPECT_EQ(TenantStore::load(), "bistro");
    TenantStore::clear();
    EXPECT_EQ(folder.contents("tillora_tenant"), std::nullopt);
    TenantStore::clear();  // nothing to delete: no error
}

TEST(TenantStoreTest, NothingIsReadOrWrittenWhileTheFolderIsBlocked)
{
    tillora::test::TempSupportFolder folder;
    // Both possible folders hold a code, and initialize still succeeds, but the store must not
    // pick either one. Loading gives nothing, saving reports failure and clear leaves the existing
    // file in place.
    folder.put("com.corvath/Tillora/tillora_tenant", "acme");
    folder.put("Corvath/Tillora/tillora_tenant", "other");
    ASSERT_TRUE(folder.initialize());
    EXPECT_EQ(TenantStore::load(), std::nullopt);
    EXPECT_FALSE(TenantStore::save("third"));
    TenantStore::clear();
    QFile kept(folder.primary() + "/tillora_tenant");
    EXPECT_TRUE(kept.exists());
}

TEST(TenantSlugNotifierTest, SelectNormalizesSavesThenChanges)
{
    DecidedSupportFolder folder;
    state::Container container({initialTenantSlugProvider.overrideWithValue(std::optional<QString>("acme"))});
    EXPECT_EQ(container.read(tenantSlugProvider), "acme");

    std::vector<std::optional<QString>> seen;
    // The callback loads the file at the moment of the change, so it fails if the state is
    // published before the save or, for changeRestaurant, before the file is deleted.
    auto subscription = container.listen(tenantSlugProvider, [&](auto&, const auto& next) {
        seen.push_back(next);
        // The file is written before the state changes.
        EXPECT_EQ(TenantStore::load(), next);
    });

    EXPECT_TRUE(container.notifier(tenantSlugProvider)->select("  https://Bistro.tillora.app/ "));
    EXPECT_EQ(container.read(tenantSlugProvider), "bistro");
    EXPECT_EQ(folder.contents("tillora_tenant"), QByteArray("bistro"));

    EXPECT_FALSE(container.notifier(tenantSlugProvider)->select("bad code!"));
    EXPECT_EQ(container.read(tenantSlugProvider), "bistro");

    container.notifier(tenantSlugProvider)->changeRestaurant();
    EXPECT_EQ(container.read(tenantSlugProvider), std::nullopt);
    EXPECT_EQ(folder.contents("tillora_tenant"), std::nullopt);
    // Two entries for three calls: the refused "bad code!" notified nobody.
    EXPECT_EQ(seen, (std::vector<std::optional<QString>>{"bistro", std::nullopt}));
}

TEST(TenantSlugNotifierTest, StartValueThatIsNotACodeMeansNoRestaurant)
{
    DecidedSupportFolder folder;
    state::Container fresh;
    EXPECT_EQ(fresh.read(tenantSlugProvider), std::nullopt);
    // From the command line or the environment of a display process.
    state::Container launched(
        {initialTenantSlugProvider.overrideWithValue(std::optional<QString>("evil.example.com/x"))});
    EXPECT_EQ(launched.read(tenantSlugProvider), std::nullopt);
}

TEST(TenantSlugNotifierTest, StateChangesEvenWhenTheFileCannotBeWritten)
{
    DecidedSupportFolder folder;
    // The folder is not empty, so it can be neither opened as a file nor replaced by one. select
    // still returns true: its result tells whether the code was accepted, not whether it was
    // stored.
    QDir().mkpath(folder.filePath("tillora_tenant") + "/blocker");  // a folder where the file goes
    state::Container container;
    EXPECT_TRUE(container.notifier(tenantSlugProvider)->select("acme"));
    EXPECT_EQ(container.read(tenantSlugProvider), "acme");
}
