/*
 * Checks how raw category rows from the cloud become the cards of the admin list. The first tests
 * feed literal rows to the helpers for parent ids, names, cards and search, without a cloud. The
 * fixture tests then load a two-page list through the provider and count the requests the cloud
 * received, which shows when pages are fetched, kept or fetched again.
 */
#include "data/admin/category_tree.h"

#include <gtest/gtest.h>

#include <QStringList>

#include "app/data/sync/cloud_client_test.h"
#include "cloud/category_endpoints.h"
#include "data/remote/api_exception.h"
#include "support/run_task.h"

using namespace tillora;

namespace {

const AppLocalizations kEnglish(QStringLiteral("en"));
const AppLocalizations kArabic(QStringLiteral("ar"));

Json category(const char* json)
{
    return Json::parse(json);
}

// A parent id comes out as text whether the row holds a number or a string, so 1 and "1" name the
// same parent. "parent" wins over "parent_id" unless it is null. Zero, "#", "null" and the empty
// string all mean a top-level category.
TEST(CategoryHelpersTest, ParentIds)
{
    struct Case {
        const char* row;
        std::optional<QString> parent;
    } cases[] = {
        {R"({"id": 2, "parent": 1})", QStringLiteral("1")},
        {R"({"id": 2, "parent": "7"})", QStringLiteral("7")},
        {R"({"id": 2, "parent_id": 4})", QStringLiteral("4")},
        {R"({"id": 2, "parent": null, "parent_id": 4})", QStringLiteral("4")},
        {R"({"id": 2, "parent": 3, "parent_id": 4})", QStringLiteral("3")},
        {R"({"id": 2, "parent": 1.5})", QStringLiteral("1.5")},
        {R"({"id": 2, "parent": "0"})", std::nullopt},
        {R"({"id": 2, "parent": 0})", std::nullopt},
        {R"({"id": 2, "parent_id": "#"})", std::nullopt},
        {R"({"id": 2, "parent_id": "null"})", std::nullopt},
        {R"({"id": 2, "parent_id": ""})", std::nullopt},
        {R"({"id": 2, "parent_id": null})", std::nullopt},
        {R"({"id": 2})", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(_parentId(category(c.row)), c.parent) << c.row;
}

// Names arrive as an object, as JSON text holding an object, or as plain text. A null in the
// translations column means the row must count as having none, and then the raw value is shown as
// text. A null in the last column means no second line under the Arabic name.
TEST(CategoryHelpersTest, TranslationsDisplayAndEnglishNamesInBothLanguages)
{
    struct Case {
        const char* row;
        const char* translations;  // its JSON text, or nothing
        const char* english;       // display name in English
        const char* arabic;        // display name in Arabic
        const char* secondLineInArabic;
    } cases[] = {
        {R"({"name": {"en": "Drinks", "ar": "مشروبات"}})", R"({"en":"Drinks","ar":"مشروبات"})", "Drinks", "مشروبات",
         "Drinks"},
        {R"({"name": "{\"en\":\"Desserts\",\"ar\":\"حلويات\"}"})", R"({"en":"Desserts","ar":"حلويات"})", "Desserts",
         "حلويات", "Desserts"},
        // Arabic missing: English; neither: the first one.
        {R"({"name": {"en": "Tea"}})", R"({"en":"Tea"})", "Tea", "Tea", nullptr},
        {R"({"name": {"fr": "Thé", "de": "Tee"}})", R"({"fr":"Thé","de":"Tee"})", "Thé", "Thé", nullptr},
        // The English name is trimmed, and not given when blank.
        {R"({"name": {"en": "  Soup ", "ar": "شوربة"}})", R"({"en":"  Soup ","ar":"شوربة"})", "  Soup ", "شوربة",
         "Soup"},
        {R"({"name": {"en": " ", "ar": "شوربة"}})", R"({"en":" ","ar":"شوربة"})", " ", "شوربة", nullptr},
        // A number among the translations is written as text.
        {R"({"name": {"en": 7}})", R"({"en":7})", "7", "7", nullptr},
        // No translations: plain text, empty objects either way, invalid JSON, a list.
        {R"({"name": "Specials"})", nullptr, "Specials", "Specials", nullptr},
        {R"({"name": {}})", nullptr, "{}", "{}", nullptr},
        {R"({"name": "{}"})", nullptr, "{}", "{}", nullptr},
        {R"({"name": "{\"en\": "})", nullptr, "{\"en\": ", "{\"en\": ", nullptr},
        {R"({"name": ["a", "b"]})", nullptr, "[a, b]", "[a, b]", nullptr},
        {R"({"name": 12})", nullptr, "12", "12", nullptr},
        {R"({"id": 4})", nullptr, "", "", nullptr},
    };
    for (const Case& c : cases) {
        const Json row = category(c.row);
        const std::optional<Json> translations = _translations(row);
        // Stops the test on a mismatch, because the next check dereferences the translations.
        ASSERT_EQ(translations.has_value(), c.translations != nullptr) << c.row;
        if (c.translations)
            EXPECT_EQ(*translations, Json::parse(c.translations)) << c.row;
        // The expected names hold Arabic and accented letters, so they are read as UTF-8.
        EXPECT_EQ(_displayName(kEnglish, row), QString::fromUtf8(c.english)) << c.row;
        EXPECT_EQ(_displayName(kArabic, row), QString::fromUtf8(c.arabic)) << c.row;
        EXPECT_EQ(_englishName(kArabic, row),
                  c.secondLineInArabic ? std::optional(QString::fromUtf8(c.secondLineInArabic)) : std::nullopt)
            << c.row;
    }
    // In English the English name is normally the display name: no second line.
    EXPECT_EQ(_englishName(kEnglish, category(R"({"name": {"en": "Drinks", "ar": "مشروبات"}})")), std::nullopt);
    // The display name keeps its leading space while the English name loses it, so the two differ
    // and the second line appears even in English.
    EXPECT_EQ(_englishName(kEnglish, category(R"({"name": {"en": " Soup", "ar": "شوربة"}})")), QStringLiteral("Soup"))
        << "trimmed, it differs from the untrimmed display name";
}

// The rows mix numeric and textual ids on purpose. Drinks has two children, one naming it as 1 and
// one as "1". Parent 99 is not in the list, so those cards have no parent name. Rows 5 and 6 name
// each other, and each must simply show the other as its parent with one child, without the cycle
// being followed.
TEST(CategoryCardsTest, ParentsCountsAndSearchTextFromTheLoadedList)
{
    const std::vector<Json> list{
        category(R"({"id": 1, "name": {"en": "Drinks", "ar": "مشروبات"}})"),
        category(R"({"id": "2", "name": "Hot", "parent": 1})"),
        category(R"({"id": 3, "name": {"en": "Cold", "ar": "بارد"}, "parent_id": "1"})"),
        category(R"({"id": 4, "name": "Lost", "parent_id": 99})"),
        category(R"({"id": 5, "name": "Ping", "parent_id": 6})"),
        category(R"({"id": 6, "name": "Pong", "parent_id": 5})"),
        category(R"({"id": 7, "name": "Child of a string id", "parent_id": 2})"),
        category(R"({"id": 8, "name": "Another lost", "parent_id": "99"})"),
    };
    // The search text is the lower-case display name, the English second line and the
    // translations, joined by spaces. Drinks has no second line in English, hence its double
    // space; Hot has no translations either, hence the single space at its end.
    struct Expected {
        const char* display;
        const char* parent;
        int children;
        const char* search;
    };
    const Expected english[] = {
        {"Drinks", nullptr, 2, "drinks  drinks مشروبات"},
        {"Hot", "Drinks", 1, "hot "},
        {"Cold", "Drinks", 0, "cold  cold بارد"},
        {"Lost", nullptr, 0, "lost "},
        {"Ping", "Pong", 1, "ping "},
        {"Pong", "Ping", 1, "pong "},
        {"Child of a string id", "Hot", 0, "child of a string id "},
        {"Another lost", nullptr, 0, "another lost "},
    };
    const std::vector<Category> cards = _cards(kEnglish, list);
    ASSERT_EQ(cards.size(), list.size());
    for (size_t i = 0; i < cards.size(); ++i) {
        // Cards are matched to rows by position, so a sorted or nested result would fail here.
        EXPECT_EQ(cards[i].row, list[i]) << "the cloud's order, nothing nested";
        EXPECT_EQ(cards[i].displayName, QString::fromUtf8(english[i].display));
        EXPECT_EQ(cards[i].parentName,
                  english[i].parent ? std::optional(QString::fromUtf8(english[i].parent)) : std::nullopt)
            << english[i].display;
        EXPECT_EQ(cards[i].childCount, english[i].children) << english[i].display;
        EXPECT_EQ(cards[i].searchText, QString::fromUtf8(english[i].search)) << english[i].display;
    }
    // In Arabic the parent reads in Arabic and the English name joins the search.
    const std::vector<Category> arabic = _cards(kArabic, list);
    EXPECT_EQ(arabic[0].displayName, QStringLiteral("مشروبات"));
    EXPECT_EQ(arabic[0].englishName, QStringLiteral("Drinks"));
    // Display name, second line, then both translations: the same words appear twice, which does
    // no harm to a search.
    EXPECT_EQ(arabic[0].searchText, QStringLiteral("مشروبات drinks drinks مشروبات"));
    EXPECT_EQ(arabic[2].parentName, QStringLiteral("مشروبات"));
}

// The query is trimmed and lower-cased before it is looked for anywhere in a card's search text. A
// blank query therefore keeps all cards, and "t" keeps 1 and 3 because it occurs in "hot" and
// "tea" but not in "cakes". "thé" finds card 3 by its French translation, which is shown in
// neither language.
TEST(CategoryCardsTest, SearchKeepsTheCardsWhoseTextHoldsTheTrimmedLowerCaseNeedle)
{
    const std::vector<Category> cards = _cards(
        kArabic, {category(R"({"id": 1, "name": {"en": "Hot Drinks", "ar": "مشروبات ساخنة"}})"),
                  category(R"({"id": 2, "name": "Cakes", "parent_id": 1})"),
                  category(R"({"id": 3, "name": {"en": "Tea", "ar": "شاي", "fr": "Thé"}})")});
    struct Case {
        const char* query;
        std::vector<int> kept;
    } cases[] = {
        {"", {1, 2, 3}},
        {"   ", {1, 2, 3}},
        {"  hot ", {1}},
        {"DRINKS", {1}},
        {"ساخنة", {1}},
        {"cak", {2}},
        {"thé", {3}},
        {"t", {1, 3}},
        {"hot drinks", {1}},
        // The parent's name is not searched.
        {"مشروبات", {1}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        std::vector<int> kept;
        for (const Category* card : _apply(cards, QString::fromUtf8(c.query)))
            kept.push_back(card->row["id"].get<int>());
        // The ids are compared in order, so filtering must also keep the order of the list.
        EXPECT_EQ(kept, c.kept) << c.query;
    }
}

// Adds two pages of categories to the cloud of the base fixture, for tests that load the list
// through the provider.
class CategoryTreeTest : public test::CloudClientTest {
protected:
    void SetUp() override
    {
        CloudClientTest::SetUp();
        cloud::category_state::seedTwoPages(cloud.state());
    }
    // Reads the provider repeatedly until it is no longer loading. If the wait fails, the test is
    // marked as failed but the last value is still returned, so callers check isData or isError
    // before using it.
    state::AsyncValue<std::vector<Json>> settled()
    {
        EXPECT_TRUE(test::waitUntil([&] { return !container->read(_categoryTree).isLoading(); }));
        return container->read(_categoryTree);
    }
    // The category requests in the order the cloud received them, one string for each with its
    // query items joined by spaces. A request without a query would give an empty string, so the
    // size of the list is still the number of requests.
    QStringList gets() const
    {
        QStringList queries;
        for (const auto& request : cloud.requestsTo(QStringLiteral("GET"), QStringLiteral("/api/v1/categories"))) {
            QStringList items;
            for (const auto& [name, value] : request.queryItems)
                items << name + u'=' + value;
            queries << items.join(u' ');
        }
        return queries;
    }
};

TEST_F(CategoryTreeTest, EveryPageIsAskedForInTurnAndTheCardsSpanThem)
{
    const auto value = settled();
    ASSERT_TRUE(value.isData());
    // The first request names no page; the second asks for page 2.
    EXPECT_EQ(gets(), QStringList({QStringLiteral("return_all_translations=true"),
                                   QStringLiteral("return_all_translations=true page=2")}));
    const std::vector<Category> cards = _cards(kEnglish, value.requireValue());
    ASSERT_EQ(cards.size(), 21u);
    // An unknown name is reported and answered with an empty card, so the remaining checks still
    // run.
    const auto byName = [&](const char* name) {
        for (const Category& card : cards) {
            if (card.displayName == QLatin1String(name))
                return card;
        }
        ADD_FAILURE() << name;
        return Category{};
    };
    // A parent on the first page counts children on the second.
    EXPECT_EQ(byName("Desserts").childCount, 2);
    EXPECT_EQ(byName("Ice cream").parentName, QStringLiteral("Desserts"));
    EXPECT_EQ(byName("Cold drinks").childCount, 1);
    // A parent on the second page of a first-page card, and a textual id.
    EXPECT_EQ(byName("Extras").childCount, 1);
    EXPECT_EQ(byName("Sides").parentName, QStringLiteral("Extras"));
    EXPECT_EQ(byName("Hot drinks").childCount, 1) << "Tea names it as \"2\"";
    EXPECT_EQ(byName("Seasonal").parentName, std::nullopt) << "its parent is not listed";
    EXPECT_EQ(byName("Specials").englishName, std::nullopt);

    // Kept: a second read asks nothing.
    EXPECT_EQ(settled().requireValue().size(), 21u);
    // Still the two requests of the first load, so the second read was answered from the kept
    // list.
    EXPECT_EQ(gets().size(), 2);
}

// The page number doubles as the expected request count: a failing page 1 ends the load after one
// request, a failing page 2 after two. The second round matters most, since page 1 has then
// arrived and must still not be shown.
TEST_F(CategoryTreeTest, AnyFailingPageFailsTheWholeListAndAReloadAsksForEveryPageAgain)
{
    for (const qint64 page : {1, 2}) {
        SCOPED_TRACE(page);
        // A new container for each round, so that the list loaded in the round before is not
        // reused.
        makeContainer(cloud.apiBaseUrl());
        cloud.clearRequests();
        cloud::category_state::failPage(cloud.state(), page, 500);
        const auto failed = settled();
        ASSERT_TRUE(failed.isError());
        EXPECT_FALSE(failed.hasValue()) << "nothing from part of the list";
        try {
            // The error is held as an exception pointer, and rethrowing it is the way to reach its
            // status code. Another exception type would not be caught here and would fail the
            // test.
            std::rethrow_exception(failed.error());
        } catch (const ApiException& error) {
            EXPECT_EQ(error.statusCode(), 500);
        }
        EXPECT_EQ(gets().size(), page);

        // Zero takes the failure away again, as the successful load below shows.
        cloud::category_state::failPage(cloud.state(), page, 0);
        cloud.clearRequests();
        // Drops the failed result so that the next read starts over. Two requests must follow in
        // both rounds: page 1 is asked for again even when it had succeeded before.
        container->invalidate(_categoryTree);
        const auto loaded = settled();
        ASSERT_TRUE(loaded.isData());
        EXPECT_EQ(loaded.requireValue().size(), 21u);
        EXPECT_EQ(gets().size(), 2);
    }
}

}  // namespace
