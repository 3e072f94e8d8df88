#include "ui/pos/register_error_text.h"

#include "async/detached_task.h"
#include "data/expected_failure.h"
#include "data/pos/pos_controller.h"

namespace tillora {

QString registerErrorText(std::exception_ptr error, const QString& tag)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& failure) {
        return PosController::humanError(failure);
    } catch (...) {
        // Shown to the cashier; a fault of the program is logged as well.
        recordUnexpected(std::current_exception(), tag);
        return describeError(std::current_exception());
    }
}

}  // namespace tillora
