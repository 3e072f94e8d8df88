/*
 * Sorts caught errors into those that normal use brings and those that point to a fault, by
 * rethrowing the pointer and matching its type. recordUnexpected relies on that answer to decide
 * what is logged.
 */
#include "data/expected_failure.h"

#include "data/diagnostics.h"
#include "data/remote/api_exception.h"
#include "data/remote/page.h"
#include "data/repositories/cloud_values.h"
#include "data/support_root.h"
#include "files/file_error.h"
#include "sql/sql_error.h"

namespace tillora {

bool isExpectedFailure(std::exception_ptr error)
{
    // Rethrowing a null pointer is undefined behaviour, so "no error" is settled here and nothing
    // gets logged for it.
    if (!error)
        return true;
    try {
        // An exception_ptr hides its type; only a catch clause can tell it.
        std::rethrow_exception(error);
    } catch (const ApiException&) {
        return true;
    } catch (const ReplyShapeError&) {
        return true;
    } catch (const CloudValueError&) {
        return true;
    } catch (const sql::SqlError&) {
        return true;
    } catch (const sql::SqlReadError&) {
        return true;
    } catch (const sql::SqlClosedError&) {
        return true;
    } catch (const FileError&) {
        return true;
    } catch (const SupportRootBlockedException&) {
        return true;
    } catch (...) {
        // Every other error is the program's own fault.
        return false;
    }
}

void recordUnexpected(std::exception_ptr error, const QString& tag) noexcept
{
    if (!isExpectedFailure(error))
        Diagnostics::record(error, std::nullopt, tag);
}

}  // namespace tillora
