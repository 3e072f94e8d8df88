/*
 * Picks the text a form shows from a refused request's "errors" object. One function joins the
 * messages of several fields for a general notice, the other looks up a single field so its
 * message can stand at its input.
 */
#include "ui/admin/form_error.h"

#include <QStringList>

#include "data/admin/value_text.h"
#include "data/remote/api_exception.h"

namespace tillora {

namespace {

constexpr int kShownFields = 4;

}  // namespace

QString humanError(const ApiException& error)
{
    // The conditional yields a value, so this reference holds its own copy, or null when there is
    // no body.
    const Json& errors = error.body() ? jsonMember(*error.body(), "errors") : Json();
    if (!errors.is_object())
        return error.message();
    QStringList lines;
    int fields = 0;
    for (const auto& [field, messages] : errors.items()) {
        // Counted before the empty-list check, so an empty list uses up one of the four places.
        if (fields++ == kShownFields)
            break;
        // An empty list has no first message: the field adds no line.
        if (messages.is_array() && messages.empty())
            continue;
        lines << valueText(messages.is_array() ? messages.front() : messages);
    }
    const QString joined = lines.join(u'\n');
    return joined.isEmpty() ? error.message() : joined;
}

std::optional<QString> _fieldError(const ApiException& error, const char* key)
{
    if (error.statusCode() != 422 || !error.body() || !error.body()->is_object())
        return std::nullopt;
    const Json& errors = jsonMember(*error.body(), "errors");
    if (!errors.is_object())
        return std::nullopt;
    const Json& entry = jsonMember(errors, key);
    if (entry.is_array() && !entry.empty())
        return valueText(entry.front());
    if (entry.is_string() && !entry.get_ref<const std::string&>().empty())
        return valueText(entry);
    return std::nullopt;
}

}  // namespace tillora
