/*
 * Turns an exception into display text, from toString() for a cloud failure and from what() for
 * others, then cuts out the class name.
 */
#include "ui/admin/failure_text.h"

#include "data/remote/api_exception.h"

namespace tillora {

QString failureText(const std::exception& error)
{
    QString text;
    if (const auto* api = dynamic_cast<const ApiException*>(&error))
        text = api->toString();
    else
        text = QString::fromUtf8(error.what());
    const auto at = text.indexOf(QStringLiteral("ApiException"));
    if (at >= 0)
        text.remove(at, int(QStringLiteral("ApiException").size()));
    return text;
}

}  // namespace tillora
