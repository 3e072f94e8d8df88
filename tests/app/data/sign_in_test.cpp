/*
 * Checks signing in with a password and with a saved account and PIN, from the request through to
 * the token, the cashier name, the saved file and the lock PIN. A password sign-in asks the cloud,
 * may then ask for a quick PIN, sets the identifier before the token and starts a sync pass. A
 * quick PIN also stores the token enciphered, so that a later run can sign in without the cloud.
 * Failures come back as a message, and if the screen or the container has gone meanwhile, nobody
 * is signed in.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>

#include "app/data/account_cloud_fixture.h"
#include "data/auth_identifier.h"
#include "data/lock_pin.h"
#include "data/remote/api_client.h"
#include "data/remote/api_exception.h"
#include "data/remote/login_with_profile.h"
#include "data/saved_users_notifier.h"
#include "data/sign_in.h"
#include "data/sync/auth_token.h"
#include "support/run_task.h"

using namespace tillora;
using namespace tillora::state;

namespace {

// Answers the quick PIN question with nothing, which lets the sign-in go on without saving the
// account.
QCoro::Task<std::optional<QString>> skipQuickPin()
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> quickPin4821()
{
    co_return QStringLiteral("4821");
}

// Answers that the screen is still there, for the tests in which it does not close.
bool shown()
{
    return true;
}

class SignInTest : public test::AccountCloudTest {
protected:
    // Returns the message to show, or nullopt when there is none. The sign-in gets only a weak
    // handle to the container, so a running task does not keep the application's state alive.
    std::optional<QString> signIn(const QString& identifier, const QString& password,
                                  QuickPinQuestion ask = &skipQuickPin)
    {
        return test::runTask(signInWithPassword(container->weak(), identifier, password, std::move(ask), &shown));
    }
    std::optional<QString> token() { return container->read(authTokenProvider); }
};

TEST_F(SignInTest, PasswordSignInSetsIdentifierThenTokenWithNameAndStartsAPass)
{
    std::vector<std::string> order;
    // The subscriptions are held in variables because a listener lasts only as long as its
    // subscription. Both push to one list, which is what makes the order of the two changes
    // visible.
    auto identifierSeen = container->listen(authIdentifierProvider, [&](auto&, auto&) { order.push_back("identifier"); });
    auto tokenSeen = container->listen(authTokenProvider, [&](auto&, auto&) { order.push_back("token"); });

    EXPECT_EQ(signIn(QStringLiteral("  Cashier "), QStringLiteral(" demo-pass")), QStringLiteral("Invalid credentials"))
        << "the password goes as typed, spaces included";
    // The identifier is trimmed but keeps its capital in the request; only the provider's value
    // further down is lower-case. The password keeps its leading blank.
    EXPECT_EQ(cloud->lastRequest()->json(), Json::parse(R"({"identifier":"Cashier","password":" demo-pass"})"));
    EXPECT_EQ(token(), std::nullopt);
    EXPECT_EQ(sync->passes, 0);

    // Drops whatever the refused attempt may have recorded, so the order below belongs to the
    // successful one alone.
    order.clear();
    EXPECT_EQ(signIn(QStringLiteral("  Cashier "), QStringLiteral("demo-pass")), std::nullopt);
    EXPECT_EQ(container->read(authIdentifierProvider), QStringLiteral("cashier"));
    EXPECT_EQ(token(), QString::fromUtf8(cloud::demo::kCashierToken));
    EXPECT_EQ(container->notifier(authTokenProvider)->cashierName(), QStringLiteral("Mina Cashier"));
    EXPECT_EQ(order, (std::vector<std::string>{"identifier", "token"}));
    EXPECT_EQ(sync->passes, 1) << "a pass is started and not awaited";
    EXPECT_FALSE(folder.contents(QStringLiteral("tillora_saved_users.json"))) << "skipped: nothing saved";
}

TEST_F(SignInTest, TokenRulesOfTheSignInReply)
{
    struct Case {
        const char* reply;
        // nullopt means that loginWithProfile must throw. A "token" that is present and not null
        // decides even when empty, so "t5" is not used; a null one gives way to access_token, as
        // with "t4".
        std::optional<QString> token;
        // Only a text inside a user object counts as a name. The number 5, or a user that is
        // itself a text, leaves the name unset without failing the sign-in.
        std::optional<QString> name;
    } cases[] = {
        {R"({"token":"t1","user":{"name":"Mina"}})", QStringLiteral("t1"), QStringLiteral("Mina")},
        {R"({"body":{"token":"t2"}})", QStringLiteral("t2"), std::nullopt},
        {R"({"access_token":"t3","user":{"name":5}})", QStringLiteral("t3"), std::nullopt},
        {R"({"token":null,"access_token":"t4","user":"Mina"})", QStringLiteral("t4"), std::nullopt},
        {R"({"token":"","access_token":"t5"})", std::nullopt, std::nullopt},  // "token" decides when present
        {R"({"access_token":""})", std::nullopt, std::nullopt},
        {R"({"user":{"name":"Mina"}})", std::nullopt, std::nullopt},
        {R"(["t6"])", std::nullopt, std::nullopt},
        {R"({"body":null})", std::nullopt, std::nullopt},
    };
    const auto client = container->read(apiClientProvider);
    for (const auto& c : cases) {
        const Json reply = Json::parse(c.reply);
        cloud->scriptApi(QStringLiteral("POST"), QStringLiteral("auth/login"), cloud::CloudReply::json(200, reply));
        if (c.token) {
            const auto profile = test::runTask(loginWithProfile(*client, QStringLiteral("a"), QStringLiteral("b")));
            EXPECT_EQ(profile.token, *c.token) << c.reply;
            EXPECT_EQ(profile.cashierName, c.name) << c.reply;
            continue;
        }
        try {
            test::runTask(loginWithProfile(*client, QStringLiteral("a"), QStringLiteral("b")));
            // Reached only if no exception was thrown, so that an accepted reply cannot pass
            // unnoticed.
            ADD_FAILURE() << "signed in with " << c.reply;
        } catch (const ApiException& failure) {
            // The kind is http although the cloud answered 200, and no status code is given, since
            // the fault lies in the content of the reply.
            EXPECT_EQ(failure.kind(), ApiErrorKind::http) << c.reply;
            EXPECT_EQ(failure.message(), QStringLiteral("Login succeeded but no token in response"));
            EXPECT_EQ(failure.statusCode(), std::nullopt);
            // The exception carries the unwrapped content: for {"body":null} that is null, while
            // ["t6"] is carried as it came.
            EXPECT_EQ(failure.body(), reply.is_object() && reply.contains("body") ? reply["body"] : reply);
        }
    }

    // A numeric token is neither accepted nor reported as an ApiException; it must end in some
    // other exception. The ApiException handler stands first so that the general one cannot take
    // it and let the test pass.
    cloud->scriptApi(QStringLiteral("POST"), QStringLiteral("auth/login"),
                     cloud::CloudReply::json(200, Json::parse(R"({"token":12345})")));
    try {
        test::runTask(loginWithProfile(*client, QStringLiteral("a"), QStringLiteral("b")));
        ADD_FAILURE() << "a number is not a token";
    } catch (const ApiException&) {
        ADD_FAILURE() << "a token of the wrong type is not a cloud failure";
    } catch (const std::exception&) {
    }
}

TEST_F(SignInTest, FailureMessagesUnderThePasswordFields)
{
    // 401 and 419 give a fixed text whatever the reply says. For 422 the field errors win over the
    // message and are joined by " · ", whether a field holds a list or a single text. Otherwise
    // the reply's message shows, or "HTTP 404" when the body is not JSON.
    struct Case {
        cloud::CloudReply reply;
        QString message;
    } cases[] = {
        {cloud::CloudReply::json(401, Json{{"message", "These credentials do not match our records."}}),
         QStringLiteral("Invalid credentials")},
        {cloud::CloudReply::json(419, Json::object()), QStringLiteral("Invalid credentials")},
        {cloud::CloudReply::json(422, Json::parse(R"({"message":"Invalid","errors":{"identifier":["Required."],"password":"Too short."}})")),
         QStringLiteral("Required. · Too short.")},
        {cloud::CloudReply::json(503, Json{{"message", "Down for maintenance"}}), QStringLiteral("Down for maintenance")},
        {cloud::CloudReply::text(404, "not json"), QStringLiteral("HTTP 404")},
        {cloud::CloudReply::json(200, Json{{"token", ""}}), QStringLiteral("Login succeeded but no token in response")},
    };
    for (const auto& c : cases) {
        cloud->scriptApi(QStringLiteral("POST"), QStringLiteral("auth/login"), c.reply);
        EXPECT_EQ(signIn(QStringLiteral("cashier"), QStringLiteral("demo-pass")), c.message) << c.reply.status;
        EXPECT_EQ(token(), std::nullopt);
    }
    EXPECT_EQ(sync->passes, 0);
}

TEST_F(SignInTest, WithoutTheCloudTheTransportMessageShows)
{
    // The wording of a transport failure depends on the platform, so the test asks only for some
    // text that does not blame the password.
    stopCloud();
    const auto error = signIn(QStringLiteral("cashier"), QStringLiteral("demo-pass"));
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->isEmpty());
    EXPECT_NE(*error, QStringLiteral("Invalid credentials"));
    EXPECT_EQ(token(), std::nullopt);
}

TEST_F(SignInTest, QuickPinSavesTheAccountEncipheredAndSetsTheLockPin)
{
    ASSERT_EQ(signIn(QStringLiteral("Cashier"), QStringLiteral("demo-pass"), &quickPin4821), std::nullopt);

    const auto bytes = folder.contents(QStringLiteral("tillora_saved_users.json"));
    ASSERT_TRUE(bytes);
    EXPECT_FALSE(bytes->contains(cloud::demo::kCashierToken)) << "the token is never on disk in the clear";
    // parse() gives a temporary, so the account is copied out of it here and not held by
    // reference. Accounts are grouped under a key, here "demo".
    const Json account = Json::parse(*bytes)["demo"][0];
    EXPECT_EQ(account["identifier"], "Cashier") << "saved as typed, trimmed";
    EXPECT_EQ(account["cashier_name"], "Mina Cashier");

    // The key, re-derived from the formula alone, opens the stored token.
    const auto sha = [](const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256); };
    const QByteArray salt = QByteArray::fromBase64(QByteArray::fromStdString(account["salt"].get<std::string>()));
    // The first hash covers prefix, PIN and salt; the loop then hashes key and salt 20000 times
    // more, 20001 hashes in all. Any change to the prefix, the order or the count makes accounts
    // already saved impossible to open.
    QByteArray key = sha("qarth.kdfx:4821" + salt);
    for (int i = 0; i < 20000; ++i)
        key = sha(key + salt);
    // This hash of the key with a suffix lets a PIN be checked without deciphering the token.
    EXPECT_EQ(account["pin_hash"], sha(key + "pinchk").toHex().toStdString());
    QByteArray token = QByteArray::fromBase64(QByteArray::fromStdString(account["enc_token"].get<std::string>()));
    // XOR with the same stream undoes the enciphering. Each SHA-256 block covers 32 bytes: byte 40
    // uses block 1, offset 8. The counter is four bytes with the lowest first; this loop fills
    // only that one, which is enough for tokens under 8192 bytes.
    for (int i = 0; i < token.size(); ++i) {
        const char counter[4] = {char(i / 32), 0, 0, 0};
        token[i] = char(token[i] ^ sha(key + QByteArray(counter, 4))[i % 32]);
    }
    EXPECT_EQ(token, QByteArray(cloud::demo::kCashierToken));

    // The same four digits unlock the till for this cashier.
    EXPECT_TRUE(container->notifier(lockPinProvider)->verify(QStringLiteral("4821")));
    // The lock PIN belongs to the lower-case identifier, although the saved account keeps
    // "Cashier" as typed.
    EXPECT_EQ(container->notifier(lockPinProvider)->account(), QStringLiteral("demo:cashier"));
    EXPECT_EQ(sync->passes, 1);
}

TEST_F(SignInTest, SavedAccountAndPinSignInWithTheCloudStopped)
{
    ASSERT_EQ(signIn(QStringLiteral("Cashier"), QStringLiteral("demo-pass"), &quickPin4821), std::nullopt);
    stopCloud();
    // The token does not outlast the restart, as the next check shows; the saved account does,
    // because it is read from the file.
    restart();
    EXPECT_EQ(token(), std::nullopt);

    const auto accounts = container->read(savedUsersProvider);
    ASSERT_EQ(accounts.size(), 1);
    // Two digits are swapped. A wrong PIN must change nothing: no token, no identifier and no new
    // pass.
    EXPECT_FALSE(signInWithSavedAccount(*container, accounts[0], QStringLiteral("4812"))) << "wrong PIN";
    EXPECT_EQ(token(), std::nullopt);
    EXPECT_EQ(container->read(authIdentifierProvider), std::nullopt);
    EXPECT_EQ(sync->passes, 1) << "only the first run's pass";

    // The cloud is stopped, so the token and the cashier name can only come from the saved
    // account. The pass count goes from 1 to 2 because it carries on over the restart.
    EXPECT_TRUE(signInWithSavedAccount(*container, accounts[0], QStringLiteral("4821")));
    EXPECT_EQ(token(), QString::fromUtf8(cloud::demo::kCashierToken));
    EXPECT_EQ(container->notifier(authTokenProvider)->cashierName(), QStringLiteral("Mina Cashier"));
    EXPECT_EQ(container->read(authIdentifierProvider), QStringLiteral("cashier"));
    EXPECT_EQ(sync->passes, 2);
}

TEST_F(SignInTest, ScreenGoneBeforeTheReplyLeavesNobodySignedIn)
{
    // nullopt here does not mean success, only that there is no message to show; the token has to
    // be checked separately. The PIN answer would lead to a saved account, so the missing file
    // shows that the flow ended before saving.
    const auto gone = [] { return false; };
    EXPECT_EQ(test::runTask(signInWithPassword(container->weak(), QStringLiteral("cashier"), QStringLiteral("demo-pass"),
                                               &quickPin4821, gone)),
              std::nullopt);
    EXPECT_EQ(token(), std::nullopt);
    EXPECT_FALSE(folder.contents(QStringLiteral("tillora_saved_users.json")));
}

TEST_F(SignInTest, ContainerGoneBeforeTheReplyEndsQuietly)
{
    // The call is made while the container exists, and the task is awaited only after it has gone.
    // From then on token() must not be used, as it reads through the container; the folder is
    // still there to be checked.
    auto signingIn = signInWithPassword(container->weak(), QStringLiteral("cashier"), QStringLiteral("demo-pass"),
                                        &quickPin4821, &shown);
    container.reset();  // the application closes while the cloud answers
    EXPECT_EQ(test::runTask(std::move(signingIn)), std::nullopt);
    EXPECT_FALSE(folder.contents(QStringLiteral("tillora_saved_users.json")));
}

}  // namespace
