#include "ui/admin/list_failure_text.h"

#include "data/remote/api_exception.h"

namespace tillora {

QString listFailureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& refused) {
        if (refused.statusCode() == 403)
            return QStringLiteral("You do not have access to this list.");
    } catch (...) {
        // Any other failure (a lost link, a reply of the wrong shape, a lost
        // container) reads as the list that could not load; nothing is lost by it.
    }
    return QStringLiteral("Could not load the list. Try again.");
}

}  // namespace tillora
