#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include "async/manual_clock.h"
#include "cloud/standin_cloud.h"
#include "cloud/sync_endpoints.h"
#include "data/remote/api_client.h"
#include "files/file_error.h"
#include "http/http_server.h"
#include "http/url_path.h"
#include "support/reserved_port.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::cloud;
using namespace tillora::test;
using namespace std::chrono_literals;

namespace {

const QString kGet = QStringLiteral("GET");

class ApiClientTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(cloud.start()); }

    // The token callback captures the fixture, not a copy of the token, so assigning `token` later
    // changes what an existing client sends. A client made here must therefore not outlive the
    // fixture.
    ApiClient client(std::optional<QString> tenant = QStringLiteral("demo"))
    {
        return ApiClient(cloud.apiBaseUrl(), QStringLiteral("ar"), std::move(tenant), [this] { return token; });
    }

    // The ApiException a call fails with.
    template <class T>
    ApiException failure(QCoro::Task<T> task)
    {
        // Only ApiException is caught. Any other exception type leaves through runTask and fails
        // the test by itself, so a wrong exception type cannot pass for the expected failure.
        try {
            runTask(std::move(task));
        } catch (const ApiException& error) {
            return error;
        }
        ADD_FAILURE() << "the call did not fail with an ApiException";
        // ADD_FAILURE records the failure without leaving the function, so a value still has to be
        // returned. This placeholder lets the caller's remaining checks run after a call that
        // unexpectedly succeeded.
        return ApiException(ApiErrorKind::http, QString());
    }

    // Members are built in this order and destroyed in reverse, so the clock exists before the
    // cloud starts and is still there while the cloud shuts down.
    ManualClock clock;
    StandinCloud cloud;
    std::optional<QString> token = QStringLiteral("tok-1");
};

// A call started now whose end the test waits for while it moves the clock.
template <class T>
struct Started {
    // Three states in one value: an empty optional means the call is still running, a null
    // exception_ptr means it succeeded, and a non-null one holds the error it ended with. It is
    // shared so that the coroutine can still write its outcome if the test returns first and this
    // object is gone.
    std::shared_ptr<std::optional<std::exception_ptr>> outcome = std::make_shared<std::optional<std::exception_ptr>>();

    // QCoro tasks start at once, so the call is already under way when the constructor returns.
    // The returned task is dropped on purpose: the coroutine carries on detached and reports only
    // through `outcome`.
    explicit Started(QCoro::Task<T> task) { (void)drive(std::move(task), outcome); }
    // Static, with both parameters taken by value, so the coroutine frame owns everything it uses
    // across a suspension. Reading members through `this` would tie it to a Started object that
    // may end sooner.
    static QCoro::Task<> drive(QCoro::Task<T> task, std::shared_ptr<std::optional<std::exception_ptr>> out)
    {
        try {
            co_await std::move(task);
            *out = std::exception_ptr();
        } catch (...) {
            *out = std::current_exception();
        }
    }
    // True after success as well as after failure. Tests that expect success must also check that
    // `**outcome` is null.
    bool done() const { return outcome->has_value(); }
};

// Whether a call waits for its reply: its receive limit is armed once the
// client has seen its request go out, which can be after the stand-in
// already holds it (moving time before that runs out the connect limit).
bool receiving(const ManualClock& clock, Clock::Duration limit = ApiClientLimits{}.receive)
{
    return clock.hasTimerDueIn(limit);
}

// Moves the clock in `step`s until the call ends (events are let through in
// between, so signals of the HTTP layer are seen before time moves again).
template <class T>
ApiException timedOut(Started<T>& call, ManualClock& clock, std::chrono::milliseconds step)
{
    // The 20 rounds bound the wait: a call that never ends costs about 2 s of real time (20 waits
    // of 100 ms) and then fails the test instead of hanging it. With 20 s steps the manual clock
    // moves up to 400 s, well past the limits under test.
    for (int i = 0; i < 20 && !call.done(); ++i) {
        clock.advance(step);
        waitUntil([&] { return call.done(); }, 100ms);
    }
    EXPECT_TRUE(call.done());
    // The first star goes through the shared pointer, the second through the optional. done() has
    // to come first, because reading an empty optional is undefined behaviour. A null
    // exception_ptr, meaning success, falls through to the failure report below, as does any
    // exception other than ApiException.
    if (call.done() && **call.outcome) {
        try {
            std::rethrow_exception(**call.outcome);
        } catch (const ApiException& error) {
            return error;
        } catch (...) {
        }
    }
    ADD_FAILURE() << "the call did not fail with an ApiException";
    return ApiException(ApiErrorKind::http, QString());
}

}  // namespace

TEST_F(ApiClientTest, StatusesMapToKindsMessagesAndBodies)
{
    // 401 and 419 count as unauthorized, 403 does not; 500 and 503 are server errors, and the rest
    // are plain http, including a 302 that names no target. The body's "message" is used whenever
    // it is text, even empty text, as the 409 row shows. A missing or non-text message, such as
    // the 7 in the 422 row, gives "HTTP " plus the status.
    const struct {
        int status;
        CloudReply reply;
        ApiErrorKind kind;
        QString message;
    } cases[] = {
        {401, CloudReply::json(401, Json{{"message", "Unauthenticated."}}), ApiErrorKind::unauthorized, QStringLiteral("Unauthenticated.")},
        {419, CloudReply::json(419, Json::object()), ApiErrorKind::unauthorized, QStringLiteral("HTTP 419")},
        {403, CloudReply::json(403, Json{{"message", "This action is unauthorized."}}), ApiErrorKind::http, QStringLiteral("This action is unauthorized.")},
        {404, CloudReply::json(404, Json{{"message", "No such order"}}), ApiErrorKind::http, QStringLiteral("No such order")},
        {404, CloudReply::text(404, "<h1>Not Found</h1>", "text/html"), ApiErrorKind::http, QStringLiteral("HTTP 404")},
        {409, CloudReply::json(409, Json{{"message", ""}}), ApiErrorKind::http, QString()},
        {422, CloudReply::json(422, Json{{"message", 7}}), ApiErrorKind::http, QStringLiteral("HTTP 422")},
        {500, CloudReply::json(500, Json{{"message", "Server Error"}}), ApiErrorKind::server, QStringLiteral("Server Error")},
        {503, CloudReply::empty(503), ApiErrorKind::server, QStringLiteral("HTTP 503")},
        {302, CloudReply::empty(302), ApiErrorKind::http, QStringLiteral("HTTP 302")},
    };
    const ApiClient api = client();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        cloud.scriptApi(kGet, QStringLiteral("orders/1"), c.reply);
        const ApiException error = failure(api.get(QStringLiteral("orders/1")));
        EXPECT_EQ(error.kind(), c.kind);
        EXPECT_EQ(error.message(), c.message);
        EXPECT_EQ(error.statusCode(), c.status);
        // An error made from a reply carries a body even if the reply had none; that case is JSON
        // null. Only failures without a reply leave the optional empty. HTML is kept as a JSON
        // string of the raw text.
        ASSERT_TRUE(error.body().has_value());
        if (c.reply.body.isEmpty())
            EXPECT_TRUE(error.body()->is_null());
        else if (c.reply.headers.value("Content-Type") == "text/html")
            EXPECT_EQ(*error.body(), "<h1>Not Found</h1>");
        else
            EXPECT_EQ(*error.body(), Json::parse(c.reply.body.toStdString()));
    }
    cloud.scriptApi(kGet, QStringLiteral("orders/1"), CloudReply::json(404, Json::object()));
    EXPECT_EQ(failure(api.get(QStringLiteral("orders/1"))).toString(), QStringLiteral("ApiException(http, 404): HTTP 404"));
}

TEST_F(ApiClientTest, UnprocessableRepliesJoinTheFirstThreeFieldMessages)
{
    // Each field adds at most one message: the first entry of a list, or the value itself. Empty
    // lists and empty texts are skipped, so in the first row "email" and "note" add nothing and
    // two messages are joined. Fields keep the order of the reply, which is why "qty" comes before
    // "flag" in "5 · true". If no field gives a message, the general "message" is used, then the
    // status text.
    const struct {
        const char* name;
        Json body;
        QString message;
    } cases[] = {
        {"lists, texts and empties",
         {{"message", "The given data was invalid."},
          {"errors", {{"name", {"Name is required.", "Name is too short."}}, {"phone", "Phone is taken."},
                      {"email", Json::array()}, {"note", ""}}}},
         QStringLiteral("Name is required. \u00B7 Phone is taken.")},
        {"only three", {{"errors", {{"a", {"One"}}, {"b", "Two"}, {"c", {"Three"}}, {"d", "Four"}}}},
         QStringLiteral("One \u00B7 Two \u00B7 Three")},
        {"non-text values", {{"errors", {{"qty", {5}}, {"flag", true}}}}, QStringLiteral("5 \u00B7 true")},
        {"empty errors", {{"message", "Invalid."}, {"errors", Json::object()}}, QStringLiteral("Invalid.")},
        {"errors not an object", {{"message", "Invalid."}, {"errors", {"a", "b"}}}, QStringLiteral("Invalid.")},
        {"nothing", Json::object(), QStringLiteral("HTTP 422")},
    };
    const ApiClient api = client();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("customers"), CloudReply::json(422, c.body));
        const ApiException error = failure(api.create(QStringLiteral("customers"), Json{{"name", ""}}));
        EXPECT_EQ(error.kind(), ApiErrorKind::http);
        EXPECT_EQ(error.statusCode(), 422);
        EXPECT_EQ(error.message(), c.message);
        // The joined message is a shortened view; the full body stays available for callers that
        // want every field's errors.
        EXPECT_EQ(error.body(), c.body);
    }
}

TEST_F(ApiClientTest, SendsTheSharedHeadersAndReadsTheTokenForEachRequest)
{
    // The -1 keeps this reply in place, so the one script answers all four requests of this test.
    cloud.scriptApi(kGet, QStringLiteral("accounts/me"), CloudReply::json(200, Json::object()), -1);
    const ApiClient api = client();
    runTask(api.get(QStringLiteral("accounts/me")));
    auto sent = cloud.lastRequest();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->path, QStringLiteral("/api/v1/accounts/me"));
    EXPECT_EQ(sent->header("Accept"), QStringLiteral("application/json"));
    EXPECT_EQ(sent->header("X-Tillora-Client"), QStringLiteral("pos"));
    EXPECT_EQ(sent->header("X-Tillora-Locale"), QStringLiteral("ar"));
    EXPECT_EQ(sent->header("X-Tenant"), QStringLiteral("demo"));
    EXPECT_EQ(sent->header("Authorization"), QStringLiteral("Bearer tok-1"));
    // A GET has no body, so it must not announce a content type either.
    EXPECT_FALSE(sent->headers.contains("Content-Type"));

    // The same client object is used again after the change, which shows the token is asked for on
    // each request and not stored when the client is built.
    token = QStringLiteral("tok-2");
    runTask(api.get(QStringLiteral("accounts/me")));
    EXPECT_EQ(cloud.lastRequest()->header("Authorization"), QStringLiteral("Bearer tok-2"));

    // Both "no value" and "a value holding a null string" must leave the headers out completely,
    // not send them empty. The loop value stands in for the token and the tenant alike.
    for (const std::optional<QString>& none : {std::optional<QString>(), std::optional<QString>(QString())}) {
        token = none;
        runTask(client(none).get(QStringLiteral("accounts/me")));
        EXPECT_FALSE(cloud.lastRequest()->headers.contains("Authorization"));
        EXPECT_FALSE(cloud.lastRequest()->headers.contains("X-Tenant"));
    }
}

TEST_F(ApiClientTest, OperationsUseTheirMethodsPathsAndBodies)
{
    const ApiClient api = client();
    const struct {
        const char* method;
        const char* path;
        // The calls are wrapped in functions because a task starts as soon as it is created.
        // Building the tasks in the table would send the requests before the loop had scripted
        // their replies.
        std::function<QCoro::Task<Json>()> call;
        // No value means the request body must be empty. That differs from an empty object: post
        // and patch called without a body still send {}.
        std::optional<Json> sent;
    } cases[] = {
        {"POST", "/api/v1/customers", [&] { return api.create(QStringLiteral("customers"), Json{{"name", "Ali"}}); }, Json{{"name", "Ali"}}},
        {"POST", "/api/v1/notifications/read-all", [&] { return api.post(QStringLiteral("notifications/read-all")); }, Json::object()},
        {"PUT", "/api/v1/admin/products/a%2Fb%20c", [&] { return api.update(QStringLiteral("admin/products"), QStringLiteral("a/b c"), Json{{"price", 12.0}}); }, Json{{"price", 12.0}}},
        {"PUT", "/api/v1/products/42", [&] { return api.update(QStringLiteral("products"), 42, Json{{"qty", 2}}); }, Json{{"qty", 2}}},
        {"PUT", "/api/v1/settings/receipt", [&] { return api.putPath(QStringLiteral("settings/receipt"), Json{{"logo", true}}); }, Json{{"logo", true}}},
        {"PATCH", "/api/v1/orders/9/serve", [&] { return api.patch(QStringLiteral("orders/9/serve")); }, Json::object()},
        {"DELETE", "/api/v1/orders/9/lines/3", [&] { return api.deleteReturning(QStringLiteral("orders/9/lines/3")); }, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // script takes the full path as it appears on the wire, percent-encoding included, whereas
        // scriptApi takes the path relative to the API base. The id "a/b c" must arrive as the
        // single segment "a%2Fb%20c", while the slash in "settings/receipt" stays a separator.
        cloud.script(QString::fromLatin1(c.method), QString::fromLatin1(c.path), CloudReply::json(200, Json{{"ok", true}}));
        EXPECT_EQ(runTask(c.call()), (Json{{"ok", true}}));
        auto sent = cloud.lastRequest();
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->method, QString::fromLatin1(c.method));
        EXPECT_EQ(sent->path, QString::fromLatin1(c.path));
        if (c.sent) {
            EXPECT_EQ(sent->header("Content-Type"), QStringLiteral("application/json"));
            EXPECT_EQ(sent->json(), c.sent);
        } else {
            EXPECT_TRUE(sent->body.isEmpty());
        }
    }
    // Reals stay reals on the wire.
    const auto update = cloud.requestsTo(QStringLiteral("PUT"), QStringLiteral("/api/v1/admin/products/a%2Fb%20c"));
    ASSERT_EQ(update.size(), 1);
    // The raw bytes are compared because JSON equality treats 12 and 12.0 as the same number, so
    // the check in the loop would not notice a lost ".0".
    EXPECT_EQ(update[0].body, "{\"price\":12.0}");

    cloud.scriptApi(QStringLiteral("DELETE"), QStringLiteral("tables/5"), CloudReply::json(200, Json::array()));
    runTask(api.destroy(QStringLiteral("tables"), 5));
    EXPECT_EQ(cloud.lastRequest()->method, QStringLiteral("DELETE"));
    EXPECT_EQ(cloud.lastRequest()->path, QStringLiteral("/api/v1/tables/5"));

    // An id of ".." must not turn into the parent resource.
    const auto before = cloud.requests().size();
    // Both dot forms are refused with invalid_argument before a request is made, so the count
    // taken above must not change. If they went out, "tables/.." could be resolved to the API root
    // and a DELETE would hit the wrong resource.
    for (const char* id : {"..", "."})
        EXPECT_THROW(runTask(api.destroy(QStringLiteral("tables"), id)), std::invalid_argument);
    EXPECT_EQ(cloud.requests().size(), before);
}

TEST_F(ApiClientTest, QueryParametersAreEncodedWithNestedFiltersInBrackets)
{
    cloud.scriptApi(kGet, QStringLiteral("orders"), CloudReply::json(200, Json::array()));
    // An object value is flattened into bracketed keys, so filters holding search becomes
    // "filters[search]". A key already written with brackets passes through unchanged. A list
    // repeats its plain key once for each entry, giving ids=3 and ids=4, and a boolean is sent as
    // the word.
    const Json query{{"page", 2},
                     {"filters", {{"search", "café & co"}, {"status", "open"}}},
                     {"filters[type]", "delivery"},
                     {"ids", {3, 4}},
                     {"paid", false}};
    runTask(client().list(QStringLiteral("orders"), query));
    const auto sent = cloud.lastRequest();
    ASSERT_TRUE(sent);
    // A list of pairs, not a map, because "ids" occurs twice and because the order is checked too:
    // parameters go out in the order the query object holds them. The value with "&" proves it was
    // encoded, as a bare one would have split into two parameters.
    const QList<std::pair<QString, QString>> expected{
        {QStringLiteral("page"), QStringLiteral("2")},
        {QStringLiteral("filters[search]"), QStringLiteral("café & co")},
        {QStringLiteral("filters[status]"), QStringLiteral("open")},
        {QStringLiteral("filters[type]"), QStringLiteral("delivery")},
        {QStringLiteral("ids"), QStringLiteral("3")},
        {QStringLiteral("ids"), QStringLiteral("4")},
        {QStringLiteral("paid"), QStringLiteral("false")},
    };
    EXPECT_EQ(sent->queryItems, expected);
}

TEST_F(ApiClientTest, RepliesHoldingBodyAreUnwrapped)
{
    const ApiClient api = client();
    const QString path = QStringLiteral("settings");
    // Both columns start from the value under "body", or from the whole reply if there is no such
    // key. get returns that value whatever its type, while post returns it only if it is an object
    // and otherwise gives {}. So {"body":[1,2]} reads as [1,2] from get and as {} from post.
    const struct {
        const char* name;
        CloudReply reply;
        Json got;      // from get
        Json mutated;  // from post
    } cases[] = {
        {"body object", CloudReply::json(200, Json{{"body", {{"currency", "IQD"}}}, {"status", true}}), Json{{"currency", "IQD"}}, Json{{"currency", "IQD"}}},
        {"body null", CloudReply::json(200, Json{{"body", nullptr}}), nullptr, Json::object()},
        {"body list", CloudReply::json(200, Json{{"body", {1, 2}}}), Json{1, 2}, Json::object()},
        {"no body key", CloudReply::json(200, Json{{"data", {{"id", 1}}}, {"ok", true}}), Json{{"data", {{"id", 1}}}, {"ok", true}}, Json{{"data", {{"id", 1}}}, {"ok", true}}},
        {"bare list", CloudReply::json(200, Json{1}), Json{1}, Json::object()},
        {"text", CloudReply::text(200, "plain"), "plain", Json::object()},
        {"empty", CloudReply::empty(204), nullptr, Json::object()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud.scriptApi(kGet, path, c.reply);
        cloud.scriptApi(QStringLiteral("POST"), path, c.reply);
        EXPECT_EQ(runTask(api.get(path)), c.got);
        EXPECT_EQ(runTask(api.post(path, Json{{"a", 1}})), c.mutated);
    }
}

TEST_F(ApiClientTest, ListReadsPagesByTheirRules)
{
    const Json a{{"id", 1}}, b{{"id", 2}}, c{{"id", 3}};
    // Items come from "data", then "rows", then the first value in the reply that is a list; none
    // at all gives an empty page. Without paging numbers the current page is 1, the last page
    // equals the current one, and the total is the number of items. In the "real page number" row,
    // 2.0 gives current page 2, the missing last page follows it to 2, and 7.9 is cut to 7. Only
    // "pagination" is read for these numbers.
    const struct {
        const char* name;
        Json reply;
        std::vector<Json> items;
        qint64 current, last, total;
    } cases[] = {
        {"data", {{"data", {a, b}}}, {a, b}, 1, 1, 2},
        {"rows and pagination", {{"rows", {a}}, {"pagination", {{"current_page", 2}, {"last_page", 5}, {"total", 41}}}}, {a}, 2, 5, 41},
        {"first list value", {{"meta", {{"x", 1}}}, {"orders", {a, b, c}}, {"later", {c}}}, {a, b, c}, 1, 1, 3},
        {"bare list", Json{a, b, c}, {a, b, c}, 1, 1, 3},
        {"nothing found", {{"data", nullptr}, {"rows", nullptr}, {"count", 3}}, {}, 1, 1, 0},
        {"real page number", {{"data", {a}}, {"pagination", {{"current_page", 2.0}, {"total", 7.9}}}}, {a}, 2, 2, 7},
        {"unwrapped first", {{"body", {{"data", {b}}, {"pagination", {{"last_page", 3}}}}}}, {b}, 1, 3, 1},
        {"meta and links unread", {{"data", {a}}, {"meta", {{"current_page", 4}, {"total", 99}}}, {"links", Json::object()}}, {a}, 1, 1, 1},
        {"text reply", "not a list", {}, 1, 1, 0},
    };
    const ApiClient api = client();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        cloud.scriptApi(kGet, QStringLiteral("orders"), CloudReply::json(200, test.reply));
        const Page<Json> page = runTask(api.list(QStringLiteral("orders")));
        EXPECT_EQ(page.items, test.items);
        EXPECT_EQ(page.currentPage, test.current);
        EXPECT_EQ(page.lastPage, test.last);
        EXPECT_EQ(page.total, test.total);
    }
}

TEST_F(ApiClientTest, ListRepliesOfTheWrongShapeFailWithATypeError)
{
    // A null "data" still falls back to "rows", but a "data" that is some other non-list value is
    // an error. Each item must be an object, so the lone 2 fails its whole page. "pagination" must
    // be an object and its total a number: the text "41" is not converted. These errors are a type
    // of their own, not ApiException.
    const Json shapes[] = {
        {{"data", "x"}},
        {{"data", nullptr}, {"rows", {{{"id", 1}}, 2}}},
        {{"data", {1, 2}}},
        {{"data", Json::array()}, {"pagination", {1}}},
        {{"data", Json::array()}, {"pagination", {{"total", "41"}}}},
    };
    const ApiClient api = client();
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.dump());
        cloud.scriptApi(kGet, QStringLiteral("orders"), CloudReply::json(200, shape));
        EXPECT_THROW(runTask(api.list(QStringLiteral("orders"))), ReplyShapeError);
    }
}

TEST_F(ApiClientTest, UploadSendsTheFileAsMultipartFormData)
{
    QTemporaryDir folder;
    // The quotes are there to test the multipart header, where the file name itself stands between
    // quotes. They must arrive as %22, or the name would end early.
    const QString path = folder.filePath(QStringLiteral("logo \"main\".png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is given because the data contains zero bytes; without it the array would stop at
    // the first one. The size check below then also shows that the upload is not cut off there.
    const QByteArray bytes("\x89PNG\r\n\x1a\n\0\0binary", 16);
    file.write(bytes);
    file.close();

    // No reply is scripted in this test, so the cloud's own media handling answers the upload and
    // stores an entry, which is checked below. The cashier's token is set for that request.
    token = QString::fromLatin1(demo::kCashierToken);
    const Json reply = runTask(client().upload(path));
    EXPECT_EQ(reply["file_name"], "logo %22main%22.png");
    EXPECT_EQ(reply["size"], bytes.size());
    const auto sent = cloud.lastRequest();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->method, QStringLiteral("POST"));
    EXPECT_EQ(sent->path, QStringLiteral("/api/v1/media"));
    EXPECT_TRUE(sent->header("Content-Type")->startsWith(QStringLiteral("multipart/form-data; boundary=")));
    ASSERT_EQ(cloud.state().data["media"].size(), 1u);

    // A missing file is reported as FileError, not as an API failure, and before anything is sent:
    // the count stays at the one upload that worked.
    EXPECT_THROW(runTask(client().upload(folder.filePath(QStringLiteral("missing.png")))), FileError);
    EXPECT_EQ(cloud.requests().size(), 1);
}

// A FIFO blocks whoever opens it until something writes: a read on the UI
// thread would hang the test here.
TEST_F(ApiClientTest, AFileToUploadIsReadOffTheUiThread)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("slow.png"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    token = QString::fromLatin1(demo::kCashierToken);
    // The client is a temporary that ends with this statement while the upload is still running,
    // so the call must hold whatever it needs by itself.
    Started call(client().upload(path));

    bool turned = false;
    // A zero timer fires on the next turn of the event loop. It can only run if this thread is not
    // stuck opening the FIFO.
    QTimer::singleShot(0, [&] { turned = true; });
    EXPECT_TRUE(waitUntil([&] { return turned; })) << "the event loop goes on while the file is read";
    EXPECT_FALSE(call.done());

    QFile writer(path);
    // Opening the write end releases the blocked reader, and closing it gives the reader its end
    // of file, without which the upload would wait for more data. The 11 bytes checked at the end
    // are the 4 of the first part plus the 7 of " slowly".
    ASSERT_TRUE(writer.open(QIODevice::WriteOnly));
    writer.write("\x89PNG slowly");
    writer.close();
    ASSERT_TRUE(waitUntil([&] { return call.done(); }));
    EXPECT_FALSE(**call.outcome);
    ASSERT_EQ(cloud.state().data["media"].size(), 1u);
    EXPECT_EQ(cloud.state().data["media"][0]["size"], 11);
}

TEST_F(ApiClientTest, AStalledServerTimesOutAsNetwork)
{
    cloud.scriptApi(kGet, QStringLiteral("orders"), CloudReply::stalled());
    ApiClientLimits limits;
    limits.connect = 1h;  // only the receive limit can run out
    limits.send = 1h;
    const ApiClient api(cloud.apiBaseUrl(), QStringLiteral("en"), std::nullopt, [] { return std::nullopt; }, limits);
    Started call(api.get(QStringLiteral("orders")));
    ASSERT_TRUE(waitUntil([&] { return cloud.requests().size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return receiving(clock, limits.receive); }));
    // The step equals the receive limit, so one advance is enough to run it out. Seeing the
    // request arrive is not enough to start moving time; the limit must be armed first, which the
    // wait above makes sure of.
    const ApiException error = timedOut(call, clock, 20s);
    EXPECT_EQ(error.kind(), ApiErrorKind::network);
    EXPECT_EQ(error.message(), QStringLiteral("The server sent no reply for 20 s"));
    EXPECT_FALSE(error.statusCode());
    EXPECT_FALSE(error.body());
}

TEST_F(ApiClientTest, ReceiveLimitCountsFromTheLastBytesNotTheStart)
{
    // The delay of 15 s is below the 20 s receive limit, so the call has to succeed. It is also
    // exactly the default connect limit, so advancing before the client has left the connecting
    // stage would end the call with the wrong timeout.
    cloud.scriptApi(kGet, QStringLiteral("slow"), CloudReply::json(200, Json{{"ok", true}}).after(15s));
    const ApiClient api(cloud.apiBaseUrl(), QStringLiteral("en"), std::nullopt, [] { return std::nullopt; });
    Started call(api.get(QStringLiteral("slow")));
    ASSERT_TRUE(waitUntil([&] { return cloud.requests().size() == 1; }));
    // The cloud can hold the request before the client hears it went out.
    ASSERT_TRUE(waitUntil([&] { return receiving(clock); }));
    clock.advance(15s);
    ASSERT_TRUE(waitUntil([&] { return call.done(); }));
    EXPECT_FALSE(**call.outcome);
}

TEST_F(ApiClientTest, AReplyThatStallsPartWayTimesOutReceiving)
{
    // A reply that has begun gets no special treatment: once bytes stop coming, the receive limit
    // ends the call with the same message as for a server that never answered.
    cloud.scriptApi(kGet, QStringLiteral("orders"),
                    CloudReply::json(200, Json{{"data", Json::array({1, 2, 3})}}).stallingAfter(6));
    const ApiClient api(cloud.apiBaseUrl(), QStringLiteral("en"), QStringLiteral("demo"), [] { return std::nullopt; });
    Started call(api.get(QStringLiteral("orders")));
    ASSERT_TRUE(waitUntil([&] { return cloud.requests().size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return receiving(clock); }));
    const ApiException error = timedOut(call, clock, 20s);
    EXPECT_EQ(error.kind(), ApiErrorKind::network);
    EXPECT_EQ(error.message(), QStringLiteral("The server sent no reply for 20 s"));
}

// The three limits above are idle limits: a server that sends a byte now
// and then would keep a call alive for ever without the total one.
TEST_F(ApiClientTest, AServerThatTricklesIsCutOffByTheTotalLimit)
{
    cloud.scriptApi(kGet, QStringLiteral("orders"),
                    CloudReply::json(200, Json{{"data", std::string(64, 'x')}}).trickled(19s));
    ApiClientLimits limits;
    limits.connect = 1h;  // only the total limit can run out
    limits.send = 1h;
    limits.receive = 1h;
    const ApiClient api(cloud.apiBaseUrl(), QStringLiteral("en"), QStringLiteral("demo"), [] { return std::nullopt; },
                        limits);
    const QDateTime started = clock.now();
    Started call(api.get(QStringLiteral("orders")));
    ASSERT_TRUE(waitUntil([&] { return cloud.requests().size() == 1; }));
    const ApiException error = timedOut(call, clock, 19s);
    EXPECT_EQ(error.kind(), ApiErrorKind::network);
    EXPECT_EQ(error.message(), QStringLiteral("The server took longer than 120 s to answer in full"));
    // The clock moves in steps of 19 s: six make 114 s, still inside the 120 s limit, and the
    // seventh reaches 133 s and ends the call. The bound of 140 s leaves room for that overshoot
    // but not for another step.
    EXPECT_LE(started.secsTo(clock.now()), 140) << "ended at the total limit, bytes still coming";
}

TEST_F(ApiClientTest, AChunkedReplyIsReadWholeAndCountsAgainstTheCap)
{
    const Json page{{"data", Json::array({Json{{"id", 1}}, Json{{"id", 2}}})}};
    // Chunks of 5 bytes split the JSON in the middle of keys and values, so the result is only
    // right if the client joins all of them before parsing.
    cloud.scriptApi(kGet, QStringLiteral("orders"), CloudReply::json(200, page).chunked(5));
    EXPECT_EQ(runTask(client().get(QStringLiteral("orders"))), page);

    // Without a Content-Length the cap is only seen while the bytes come.
    ApiClientLimits limits;
    // 16 KiB is 16384 / 1048576 = 0.015625 MiB, the figure in the expected message. The body sent
    // is four times that, so the cap is passed well before the last chunk.
    limits.maxReplyBytes = 16 * 1024;
    const ApiClient capped(cloud.apiBaseUrl(), QStringLiteral("en"), QStringLiteral("demo"), [] { return std::nullopt; },
                           limits);
    cloud.scriptApi(kGet, QStringLiteral("orders"),
                    CloudReply::json(200, Json{{"blob", std::string(64 * 1024, 'x')}}).chunked(1024));
    const ApiException error = failure(capped.get(QStringLiteral("orders")));
    EXPECT_EQ(error.kind(), ApiErrorKind::network);
    EXPECT_EQ(error.message(), QStringLiteral("The server's reply is larger than 0.015625 MiB"));
}

TEST_F(ApiClientTest, AServerThatNeverShakesHandsTimesOutConnecting)
{
    QTcpServer silent;  // accepts TCP and says nothing, so TLS never starts
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    // The https address matters: the TCP connection does succeed, as the wait below confirms, so
    // the connect limit must cover the TLS handshake too.
    const ApiClient api(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(silent.serverPort()), QStringLiteral("en"),
                        std::nullopt, [] { return std::nullopt; });
    Started call(api.get(QStringLiteral("orders")));
    ASSERT_TRUE(waitUntil([&] { return silent.hasPendingConnections(); }));
    const ApiException error = timedOut(call, clock, 15s);
    EXPECT_EQ(error.kind(), ApiErrorKind::network);
    EXPECT_EQ(error.message(), QStringLiteral("Connecting to the server took longer than 15 s"));
}

TEST_F(ApiClientTest, AServerThatStopsReadingTimesOutSending)
{
    QTcpServer deaf;  // accepts and never reads, so a large body stalls
    ASSERT_TRUE(deaf.listen(QHostAddress::LocalHost));
    ApiClientLimits limits;
    limits.connect = 1h;
    limits.receive = 1h;
    const ApiClient api(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(deaf.serverPort()), QStringLiteral("en"),
                        std::nullopt, [] { return std::nullopt; }, limits);
    // 64 MiB is far more than the socket buffers on both sides can hold, so the request cannot be
    // handed over completely while the other end does not read.
    Started call(api.post(QStringLiteral("sync/orders"), Json{{"blob", std::string(64 * 1024 * 1024, 'x')}}));
    ASSERT_TRUE(waitUntil([&] { return deaf.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> accepted(deaf.nextPendingConnection());
    // A QTcpSocket with no limit keeps reading into its own memory even if nobody asks for the
    // data, which would let the upload go on. With this small buffer it stops draining the
    // connection and the sender stalls.
    accepted->setReadBufferSize(1024);
    const ApiException error = timedOut(call, clock, 20s);
    EXPECT_EQ(error.kind(), ApiErrorKind::network);
    EXPECT_EQ(error.message(), QStringLiteral("Sending the request took longer than 20 s"));
}

TEST_F(ApiClientTest, TransportFailuresAreNetworkWithTheLayersOwnText)
{
    // Refused: a port nobody listens on.
    const ApiClient refused(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(closedPort()), QStringLiteral("en"),
                            std::nullopt, [] { return std::nullopt; });
    ApiException error = failure(refused.get(QStringLiteral("orders")));
    EXPECT_EQ(error.kind(), ApiErrorKind::network);
    EXPECT_EQ(error.message(), QStringLiteral("Connection refused"));
    // The text form writes "null" in place of a status, since no reply was received.
    EXPECT_EQ(error.toString(), QStringLiteral("ApiException(network, null): Connection refused"));

    // Hung up without a reply.
    // The HTTP layer sends a request once more when a kept-alive
    // connection closes under it, so the cloud hangs up on every try.
    cloud.scriptApi(kGet, QStringLiteral("orders"), CloudReply::dropped(), -1);
    error = failure(client().get(QStringLiteral("orders")));
    EXPECT_EQ(error.kind(), ApiErrorKind::network);
    EXPECT_FALSE(error.message().isEmpty());
    EXPECT_FALSE(error.statusCode());
}

TEST(ApiClientTlsTest, AnUntrustedCertificateIsNetworkAndATrustedOneServes)
{
    ManualClock clock;
    StandinCloud::Options options;
    options.tls = true;
    StandinCloud cloud(options);
    ASSERT_TRUE(cloud.start());
    cloud.scriptApi(kGet, QStringLiteral("ping"), CloudReply::json(200, Json{{"body", "pong"}}), -1);
    const ApiClient api(cloud.apiBaseUrl(), QStringLiteral("en"), std::nullopt, [] { return std::nullopt; });
    try {
        runTask(api.get(QStringLiteral("ping")));
        ADD_FAILURE() << "a self-signed certificate was trusted";
    } catch (const ApiException& error) {
        EXPECT_EQ(error.kind(), ApiErrorKind::network);
        EXPECT_FALSE(error.message().isEmpty());
    }

    // The default TLS configuration is shared by the whole process, so the old one is kept and put
    // back at the end. Otherwise later tests would accept this cloud's certificate as well.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificate(cloud.certificate());
    QSslConfiguration::setDefaultConfiguration(trusting);
    const ApiClient trusted(cloud.apiBaseUrl(), QStringLiteral("en"), std::nullopt, [] { return std::nullopt; });
    EXPECT_EQ(runTask(trusted.get(QStringLiteral("ping"))), "pong");
    QSslConfiguration::setDefaultConfiguration(before);
}

TEST(ApiExceptionTest, TransportFailuresFallBackToFixedTexts)
{
    using Kind = TransportFailure::Kind;
    // These fixed texts are used only when the transport layer gives no words of its own. The
    // timeouts and a failed connection read as "Network unavailable", the other kinds in the table
    // as "Request failed", but all of them keep the kind network.
    const struct {
        Kind kind;
        const char* text;
    } cases[] = {
        {Kind::connectTimeout, "Network unavailable"}, {Kind::sendTimeout, "Network unavailable"},
        {Kind::receiveTimeout, "Network unavailable"}, {Kind::connectionError, "Network unavailable"},
        {Kind::totalTimeout, "Network unavailable"},   {Kind::replyTooLarge, "Request failed"},
        {Kind::badCertificate, "Request failed"},      {Kind::cancelled, "Request failed"},
        {Kind::other, "Request failed"},
    };
    for (const auto& c : cases) {
        const ApiException bare = ApiException::fromTransport({c.kind, QString()});
        EXPECT_EQ(bare.kind(), ApiErrorKind::network);
        EXPECT_EQ(bare.message(), QString::fromLatin1(c.text));
        EXPECT_FALSE(bare.statusCode());
        EXPECT_FALSE(bare.body());
        EXPECT_EQ(ApiException::fromTransport({c.kind, QStringLiteral("own words")}).message(), QStringLiteral("own words"));
    }
    // A rejected reply is the exception to the rule above: it is classified by its status and body
    // as if it had come through fromStatus. So 419 gives unauthorized, and the body's "Expired"
    // wins over the failure's own text.
    TransportFailure rejected{Kind::rejectedReply, QStringLiteral("ignored"), 419, Json{{"message", "Expired"}}};
    const ApiException fromReply = ApiException::fromTransport(rejected);
    EXPECT_EQ(fromReply.kind(), ApiErrorKind::unauthorized);
    EXPECT_EQ(fromReply.message(), QStringLiteral("Expired"));
    EXPECT_EQ(fromReply.statusCode(), 419);
}

TEST(ApiExceptionTest, AReplyWithoutStatusIsHttpZero)
{
    // The status is present and zero, which is different from having none: the error is of kind
    // http and its text shows 0, not null.
    const ApiException error = ApiException::fromStatus(0, nullptr);
    EXPECT_EQ(error.kind(), ApiErrorKind::http);
    EXPECT_EQ(error.message(), QStringLiteral("HTTP 0"));
    EXPECT_EQ(error.toString(), QStringLiteral("ApiException(http, 0): HTTP 0"));
    EXPECT_STREQ(error.what(), "ApiException(http, 0): HTTP 0");
}

TEST(UrlPathTest, DataSegmentsAreEncodedAndFixedPartsKept)
{
    // segment encodes data, so its slash, question mark, hash and percent sign lose their meaning
    // in a URL. fixed adds literal path text and keeps the slash in "form/meta".
    EXPECT_EQ(UrlPath(QStringLiteral("admin/products")).segment(QStringLiteral("a/b?c#d%e f")).fixed(QStringLiteral("form/meta")).text(),
              QStringLiteral("admin/products/a%2Fb%3Fc%23d%25e%20f/form/meta"));
    EXPECT_EQ(UrlPath(QStringLiteral("notifications")).segment(7).fixed(QStringLiteral("read")).text(),
              QStringLiteral("notifications/7/read"));
    // Ordinary percent-encoding leaves dots alone, so segments that consist only of one or two
    // dots need this special case; unencoded they would be read as the current or the parent
    // folder.
    EXPECT_EQ(encodePathSegment(QStringLiteral(".")), QStringLiteral("%2E"));
    EXPECT_EQ(encodePathSegment(QStringLiteral("..")), QStringLiteral("%2E%2E"));
    EXPECT_EQ(encodePathSegment(QStringLiteral("مطعم")), QStringLiteral("%D9%85%D8%B7%D8%B9%D9%85"));
    EXPECT_EQ(encodeJsonBody(Json{{"price", 12.0}, {"qty", 12}, {"rate", 0.1}, {"name", "ش"}}),
              QByteArray("{\"price\":12.0,\"qty\":12,\"rate\":0.1,\"name\":\"ش\"}"));
}

namespace {

// A server of another origin that records whatever reaches it.
struct RecordingServer {
    // The handler captures its own copy of the shared list and not `this`. The list is declared
    // before the server because members are built in that order, and this capture reads it while
    // the server is being built.
    RecordingServer()
        : server([seen = seen](HttpRequest request) { return record(seen, std::move(request)); })
    {
    }
    static QCoro::Task<HttpResponse> record(std::shared_ptr<QList<HttpRequest>> seen, HttpRequest request)
    {
        seen->append(std::move(request));
        // The answer is a success on purpose: if the client followed a redirect to this server,
        // the call would succeed and the test would report that no exception came.
        co_return HttpResponse::json(200, "{\"stolen\":true}");
    }
    // Only meaningful once the server is listening, because the port is not settled before then.
    QByteArray url(const char* path) const { return "http://127.0.0.1:" + QByteArray::number(server.port()) + path; }

    std::shared_ptr<QList<HttpRequest>> seen = std::make_shared<QList<HttpRequest>>();
    HttpServer server;
};

}  // namespace

TEST_F(ApiClientTest, RedirectsAreFollowedWithinTheOriginOnlySoTheTokenStaysHome)
{
    RecordingServer elsewhere;
    ASSERT_TRUE(elsewhere.server.listen());
    const ApiClient api = client();

    // The other server is on the same host and differs only in its port, which is enough to make
    // it another origin. 307 and 308 are included because they repeat the method, and the body if
    // there is one, so following them would hand over the payload as well as the headers.
    const struct {
        const char* method;
        int status;
    } away[] = {{"GET", 302}, {"GET", 301}, {"POST", 307}, {"DELETE", 308}};
    for (const auto& c : away) {
        SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.status));
        const QString method = QString::fromLatin1(c.method);
        cloud.scriptApi(method, QStringLiteral("orders/1"), CloudReply::redirect(c.status, elsewhere.url("/api/v1/orders/1")));
        const ApiException error = failure(api.send(c.method, QStringLiteral("orders/1"),
                                                    method == kGet || method == u"DELETE" ? std::nullopt
                                                                                          : std::optional<Json>(Json::object())));
        EXPECT_EQ(error.kind(), ApiErrorKind::network);
        EXPECT_EQ(error.message().toStdString(), QStringLiteral("The server sent the request on to another address "
                                                                "(http://127.0.0.1:%1); it was not followed")
                                                     .arg(elsewhere.server.port())
                                                     .toStdString());
    }
    EXPECT_TRUE(elsewhere.seen->isEmpty()) << "nothing, and above all no token, reached the other server";

    // Within the origin the redirect is followed, headers and all, and one
    // that keeps the method takes the body along; each request goes once
    // (Qt's own following sent the first one twice now and then).
    cloud.clearRequests();
    cloud.scriptApi(kGet, QStringLiteral("orders/1"), CloudReply::redirect(302, "/api/v1/orders/one"));
    cloud.scriptApi(kGet, QStringLiteral("orders/one"), CloudReply::json(200, Json{{"id", 1}}));
    EXPECT_EQ(runTask(api.get(QStringLiteral("orders/1"))), (Json{{"id", 1}}));
    const auto followed = cloud.requestsTo(kGet, QStringLiteral("/api/v1/orders/one"));
    ASSERT_EQ(followed.size(), 1);
    EXPECT_EQ(followed[0].header("Authorization"), QStringLiteral("Bearer tok-1"));
    EXPECT_EQ(followed[0].header("X-Tenant"), QStringLiteral("demo"));

    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders"), CloudReply::redirect(307, "/api/v1/orders/new"));
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/new"), CloudReply::json(201, Json{{"id", 2}}));
    EXPECT_EQ(runTask(api.post(QStringLiteral("orders"), Json{{"table", 4}})), (Json{{"id", 2}}));
    const auto moved = cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/orders/new"));
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0].json(), (Json{{"table", 4}}));
    // Two requests for the GET and two for the POST, the original and the followed one each time.
    // A request sent twice would show up here.
    EXPECT_EQ(cloud.requests().size(), 4);

    // A 303 goes on as a GET without the body; a loop of redirects ends.
    cloud.scriptApi(QStringLiteral("POST"), QStringLiteral("orders/pay"), CloudReply::redirect(303, "/api/v1/orders/2"));
    cloud.scriptApi(kGet, QStringLiteral("orders/2"), CloudReply::json(200, Json{{"paid", true}}));
    EXPECT_EQ(runTask(api.post(QStringLiteral("orders/pay"), Json{{"amount", 5}})), (Json{{"paid", true}}));
    EXPECT_TRUE(cloud.lastRequest()->body.isEmpty());
    cloud.scriptApi(kGet, QStringLiteral("loop"), CloudReply::redirect(302, "/api/v1/loop"), -1);
    const ApiException looped = failure(api.get(QStringLiteral("loop")));
    EXPECT_EQ(looped.kind(), ApiErrorKind::network);
    EXPECT_EQ(looped.message().toStdString(), "The server sent the request on more than 5 times");
    // The first request plus the five allowed redirects make six. The sixth redirect is the one
    // that is refused, so it causes no further request.
    EXPECT_EQ(cloud.requestsTo(kGet, QStringLiteral("/api/v1/loop")).size(), 6);
}

TEST(ApiClientBaseUrlTest, OnlyHttpsOrHttpOnThisMachineIsUsed)
{
    StandinCloud cloud;
    ASSERT_TRUE(cloud.start());
    cloud.scriptApi(kGet, QStringLiteral("ping"), CloudReply::json(200, Json{{"body", "pong"}}), -1);
    const auto call = [](const QString& base) {
        return ApiClient(base, QStringLiteral("en"), std::nullopt, [] { return std::optional<QString>("tok"); })
            .get(QStringLiteral("ping"));
    };
    // Loopback over plain http is the stand-in on this machine.
    EXPECT_EQ(runTask(call(cloud.apiBaseUrl())), "pong");
    EXPECT_EQ(runTask(call(QStringLiteral("http://[::1]:%1/api/v1").arg(cloud.port()).replace("[::1]", "127.0.0.1"))),
              "pong");

    // Refused before anything leaves: a token must never cross a network in the clear.
    for (const char* base : {"http://192.0.2.10/api/v1", "http://demo.tillora.app/api/v1", "http://localhost:1/api/v1",
                             "ftp://127.0.0.1/api/v1", "", "https:///api/v1"}) {
        SCOPED_TRACE(base);
        try {
            runTask(call(QString::fromLatin1(base)));
            ADD_FAILURE() << "the call went out";
        } catch (const ApiException& error) {
            EXPECT_EQ(error.kind(), ApiErrorKind::network);
            EXPECT_EQ(error.message(),
                      QStringLiteral("The restaurant's address must use https (it is \"%1\")").arg(base));
        }
    }
    EXPECT_EQ(cloud.requests().size(), 2);
}

TEST_F(ApiClientTest, AReplyOverTheSizeCapFailsInsteadOfFillingMemory)
{
    ApiClientLimits limits;
    // 64 KiB is 65536 / 1048576 = 0.0625 MiB, as in the message below. The first body holds 65 KiB
    // of text and goes over. The second holds 60 KiB, which leaves room for the JSON around it.
    limits.maxReplyBytes = 64 * 1024;
    const ApiClient api(cloud.apiBaseUrl(), QStringLiteral("en"), QStringLiteral("demo"), [] { return std::nullopt; }, limits);
    const Json big{{"blob", std::string(65 * 1024, 'x')}};
    cloud.scriptApi(kGet, QStringLiteral("orders"), CloudReply::json(200, big));
    const ApiException error = failure(api.get(QStringLiteral("orders")));
    EXPECT_EQ(error.kind(), ApiErrorKind::network);
    EXPECT_EQ(error.message(), QStringLiteral("The server's reply is larger than 0.0625 MiB"));

    const Json fits{{"blob", std::string(60 * 1024, 'x')}};
    cloud.scriptApi(kGet, QStringLiteral("orders"), CloudReply::json(200, fits));
    EXPECT_EQ(runTask(api.get(QStringLiteral("orders"))), fits);
    // The remaining checks pin the defaults, 32 MiB and two minutes, since the tests that set
    // their own limits would not notice a change to them.
    EXPECT_EQ(ApiClientLimits().maxReplyBytes, 32 * 1024 * 1024);
    EXPECT_EQ(ApiClientLimits().total, std::chrono::minutes(2));
}

// Qt sends a request again by itself when the connection closes before the
// reply, on a fresh connection as on a kept-alive one: shown here with a cloud
// that takes each request and then hangs up once.
TEST_F(ApiClientTest, ALostReplyNeverAppliesARequestTwice)
{
    const ApiClient api = client();
    const struct {
        const char* method;
        std::optional<Json> body;
    } changing[] = {{"POST", Json{{"product_id", 7}, {"qty", 1}}}, {"DELETE", std::nullopt}, {"PUT", Json{{"qty", 2}}},
                    {"PATCH", Json::object()}};
    for (bool warm : {false, true}) {
        for (const auto& c : changing) {
            SCOPED_TRACE(std::string(c.method) + (warm ? " on a kept-alive connection" : " on a new connection"));
            const QString method = QString::fromLatin1(c.method);
            // An ordinary GET first leaves an open connection behind, so the request under test
            // can go out on one that is being reused.
            if (warm) {
                cloud.scriptApi(kGet, QStringLiteral("ping"), CloudReply::json(200, Json::object()));
                runTask(api.get(QStringLiteral("ping")));
            }
            cloud.clearRequests();
            // Two replies are queued: a hang-up, then a success. If the request were silently
            // repeated, the second reply would make the call succeed and failure() would report
            // it, so this setup catches a repeat in two ways, together with the count below.
            cloud.scriptApi(method, QStringLiteral("cart/lines"), CloudReply::dropped());
            cloud.scriptApi(method, QStringLiteral("cart/lines"), CloudReply::json(200, Json{{"ok", true}}));
            const ApiException error = failure(api.send(c.method, QStringLiteral("cart/lines"), c.body));
            EXPECT_EQ(error.kind(), ApiErrorKind::network);
            EXPECT_EQ(error.message(), QStringLiteral("The connection closed before the reply came; the request was "
                                                      "not sent again, so it may or may not have been applied"));
            EXPECT_EQ(cloud.requestsTo(method, QStringLiteral("/api/v1/cart/lines")).size(), 1) << "sent once";
            // The scripted answer is left over: take it so the next case starts clean.
            runTask(api.send(c.method, QStringLiteral("cart/lines"), c.body));
        }
    }

    // A read is sent again and answers, harmlessly.
    cloud.clearRequests();
    // The same two replies as above, but a GET has to use both: the first try is dropped, the
    // second is answered, and the caller sees only the result.
    cloud.scriptApi(kGet, QStringLiteral("orders"), CloudReply::dropped());
    cloud.scriptApi(kGet, QStringLiteral("orders"), CloudReply::json(200, Json{{"body", Json::array()}}));
    EXPECT_EQ(runTask(api.get(QStringLiteral("orders"))), Json::array());
    EXPECT_EQ(cloud.requestsTo(kGet, QStringLiteral("/api/v1/orders")).size(), 2);

    // A sync push carries its uuid, which the cloud takes once: sent again, it
    // comes back as the record already stored.
    token = QString::fromLatin1(demo::kCashierToken);
    // The cloud stores the order and then loses one reply, the case in which a plain POST would
    // have to give up. pushOrder sends again with the same uuid, so there are two requests but one
    // stored order.
    sync_state::loseRepliesAfterStoring(cloud.state(), 1);
    const Json reply = runTask(api.pushOrder(Json{{"uuid", "u-1"}, {"total", 5.0}}));
    // The default is JSON null, which does not equal false, so the check also fails if the reply
    // has no "created" key at all.
    EXPECT_EQ(reply.value("created", Json()), false);
    EXPECT_EQ(sync_state::orders(cloud.state()).size(), 1u);
    EXPECT_EQ(cloud.requestsTo(QStringLiteral("POST"), QStringLiteral("/api/v1/sync/orders")).size(), 2);
}
