/*
 * Rethrows a stored exception to learn its type and builds the text from that.
 */
#include "data/remote/failure_text.h"

#include "data/remote/api_exception.h"

namespace tillora {

QString failureText(std::exception_ptr error, const QString& word)
{
    QString text;
    try {
        // The pointer must hold an exception; one not derived from std::exception passes through
        // to the caller.
        std::rethrow_exception(error);
    } catch (const ApiException& failure) {
        text = failure.toString();
    } catch (const std::exception& failure) {
        text = QString::fromUtf8(failure.what());
    }
    const QString name = QStringLiteral("ApiException");
    if (const auto at = text.indexOf(name); at >= 0)
        text.replace(at, name.size(), word);
    return text;
}

}  // namespace tillora
