/*
 * Checks how a refused request becomes the text shown to the user. Each case builds an
 * ApiException from a status and a body and compares the result of humanError(): the field
 * messages if there are any, otherwise the exception's own message.
 */
#include "ui/admin/form_error.h"

#include <gtest/gtest.h>

#include "data/remote/api_exception.h"

namespace tillora {
namespace {

TEST(FormError, TheFieldMessagesOfTheRefusalOnePerLineForAtMostFourFields)
{
    struct Case {
        const char* name;
        std::optional<int> status;
        std::optional<Json> body;
        const char* shown;
    };
    // The fields are read in the order they were sent, so "branch_id" is the fifth and drops out;
    // sorted by name it would have come first. "name" gives only "A", its first message.
    const Json five = Json::parse(R"({"message": "The given data was invalid.", "errors": {
        "name": ["A", "B"], "code": "C", "rate": ["D"], "type": ["E"], "branch_id": ["F"]}})");
    // The limit of four is applied before empty lists are skipped: with "a" empty, only "b", "c"
    // and "d" are shown and "e" is still left out.
    const Case cases[] = {
        {"five fields: the first message of the first four", 422, five, "A\nC\nD\nE"},
        {"an empty list adds nothing but counts", 422,
         Json::parse(R"({"errors": {"a": [], "b": ["B"], "c": ["C"], "d": ["D"], "e": ["E"]}})"), "B\nC\nD"},
        {"only empty lists: the message", 422, Json::parse(R"({"message": "Nope", "errors": {"a": []}})"), "Nope"},
        {"an empty errors object: the message", 422, Json::parse(R"({"message": "Nope", "errors": {}})"), "Nope"},
        {"errors as a list is no errors object", 422, Json::parse(R"({"message": "Nope", "errors": ["x"]})"),
         "Nope"},
        {"any status carrying errors is read so", 500, Json::parse(R"({"errors": {"a": "Down"}})"), "Down"},
        {"a value that is not text is written as text", 422, Json::parse(R"({"errors": {"a": [12]}})"), "12"},
        {"no errors: the message", 403, Json::parse(R"({"message": "This action is unauthorized."})"),
         "This action is unauthorized."},
        {"no body (no link): the message", std::nullopt, std::nullopt, "offline"},
    };
    for (const Case& c : cases) {
        // A case without a status stands for a request that got no reply, so its kind is network.
        // "offline" fills in wherever the body has no message.
        const ApiException error(c.status ? ApiErrorKind::http : ApiErrorKind::network,
            c.body ? fromUtf8(c.body->value("message", std::string("offline"))) : QStringLiteral("offline"), c.status,
            c.body);
        EXPECT_EQ(humanError(error), QString::fromUtf8(c.shown)) << c.name;
    }
}

}  // namespace
}  // namespace tillora
