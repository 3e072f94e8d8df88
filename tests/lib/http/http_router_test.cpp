/*
 * Checks how RoutePattern matches a path and pulls out its parameters, and how HttpRouter chooses
 * among patterns. The pattern table runs one test per row, comparing the whole match result. The
 * router tests then add routes in a set order, because that order decides which one answers.
 */
#include <gtest/gtest.h>

#include "http/http_router.h"

using namespace tillora;

namespace {

struct PatternCase {
    const char* pattern;
    const char* path;
    // An empty optional means no match, while an empty map means a match without parameters.
    std::optional<RouteParams> expected;
};

class RoutePatternTable : public ::testing::TestWithParam<PatternCase> {};

RouteParams params(std::initializer_list<std::pair<const QString, QString>> values)
{
    return RouteParams(values);
}

}  // namespace

TEST_P(RoutePatternTable, MatchesPathsAsSent)
{
    const PatternCase& c = GetParam();
    const auto got = RoutePattern(QString::fromUtf8(c.pattern)).match(QString::fromUtf8(c.path));
    EXPECT_EQ(got, c.expected) << c.pattern << " against " << c.path;
}

// Literal parts compare byte for byte, so %68ealth does not match health. A named segment must not
// be empty and is decoded after the path is split, which is why a%2Fb stays one segment and yields
// a/b. A tail takes whatever follows, still encoded, and may be empty; it drops just the slash
// that sets it off, so /staff//a%2Fb/ gives /a%2Fb/. It also begins at a segment boundary, so
// /staffroom does not match.
INSTANTIATE_TEST_SUITE_P(
    Patterns, RoutePatternTable,
    ::testing::Values(
        PatternCase{"/edge/v1/health", "/edge/v1/health", params({})},
        PatternCase{"/edge/v1/health", "/edge/v1/health/", std::nullopt},
        PatternCase{"/edge/v1/health", "/edge/v1//health", std::nullopt},
        PatternCase{"/edge/v1/health", "/edge/v1/%68ealth", std::nullopt},
        PatternCase{"/edge/v1/health", "/edge/v1/Health", std::nullopt},
        PatternCase{"/orders/{id}", "/orders/7", params({{"id", "7"}})},
        PatternCase{"/orders/{id}", "/orders/a%2Fb", params({{"id", "a/b"}})},
        PatternCase{"/orders/{id}", "/orders/caf%C3%A9", params({{"id", "café"}})},
        PatternCase{"/orders/{id}", "/orders/..", params({{"id", ".."}})},
        PatternCase{"/orders/{id}", "/orders/", std::nullopt},
        PatternCase{"/orders/{id}", "/orders", std::nullopt},
        PatternCase{"/orders/{id}", "/orders/7/", std::nullopt},
        PatternCase{"/orders/{order}/lines/{line}/serve", "/orders/12/lines/3/serve",
                    params({{"order", "12"}, {"line", "3"}})},
        PatternCase{"/orders/{order}/lines/{line}/serve", "/orders/12/lines/3/served", std::nullopt},
        PatternCase{"/staff/{rest*}", "/staff", params({{"rest", ""}})},
        PatternCase{"/staff/{rest*}", "/staff/", params({{"rest", ""}})},
        PatternCase{"/staff/{rest*}", "/staff/tables/3", params({{"rest", "tables/3"}})},
        PatternCase{"/staff/{rest*}", "/staff//a%2Fb/", params({{"rest", "/a%2Fb/"}})},
        PatternCase{"/staff/{rest*}", "/staffroom", std::nullopt},
        PatternCase{"/tables/{table}/{rest*}", "/tables/4/active-order",
                    params({{"table", "4"}, {"rest", "active-order"}})},
        PatternCase{"/tables/{table}/{rest*}", "/tables/", std::nullopt}));

TEST(RoutePattern, ATailAnywhereButLastIsRefused)
{
    // The constructor throws, so a bad pattern fails when it is built and not at the first
    // request.
    EXPECT_THROW(RoutePattern(QStringLiteral("/a/{rest*}/b")), std::invalid_argument);
    // A tail without a name is refused as well, even in last place.
    EXPECT_THROW(RoutePattern(QStringLiteral("/a/{*}")), std::invalid_argument);
}

TEST(HttpRouter, MethodsAreExactStarIsAnyAndTheFirstMatchWins)
{
    // The numbers stand in for handlers. All three patterns fit /orders/active, so 1 wins just by
    // being added first.
    HttpRouter<int> router;
    router.add(QStringLiteral("GET"), QStringLiteral("/orders/active"), 1);
    router.add(QStringLiteral("GET"), QStringLiteral("/orders/{id}"), 2);
    router.add(QStringLiteral("*"), QStringLiteral("/orders/{rest*}"), 3);

    struct Case {
        const char* method;
        const char* path;
        std::optional<int> route;
    };
    // Lower-case get is not GET and falls through to the star route. PATCH on /orders reaches it
    // too, as the tail may be empty.
    for (const Case& c : {Case{"GET", "/orders/active", 1}, Case{"GET", "/orders/9", 2}, Case{"get", "/orders/9", 3},
                          Case{"DELETE", "/orders/9", 3}, Case{"PATCH", "/orders", 3}, Case{"GET", "/other", {}}}) {
        const auto match = router.find(QString::fromLatin1(c.method), QString::fromLatin1(c.path));
        EXPECT_EQ(match ? std::optional<int>(*match->route) : std::nullopt, c.route) << c.method << ' ' << c.path;
    }

    HttpRequest request;
    request.method = "GET";
    // The query holds another route's path to show that matching stops at the question mark: the
    // path is /orders/a%20b, which gives route 2 and the id "a b".
    request.target = "/orders/a%20b?x=/orders/active";
    const auto match = router.find(request);
    ASSERT_TRUE(match);
    EXPECT_EQ(*match->route, 2);
    EXPECT_EQ(match->params.at(QStringLiteral("id")), QStringLiteral("a b"));
}
