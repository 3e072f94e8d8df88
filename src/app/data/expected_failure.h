#pragma once

#include <exception>

#include <QString>

namespace tillora {

// What a step that talks to the cloud, the local database or the support
// folder meets in normal use: no link or a refusal (ApiException), a reply of
// the wrong shape (ReplyShapeError, CloudValueError), the database (SqlError and its kin), a
// file (FileError), or no folder to keep files in. Anything else is a fault of
// the program.
bool isExpectedFailure(std::exception_ptr error);

// For a step whose failure the caller swallows by design (the step simply did
// not happen): a fault of the program still reaches the diagnostics log under
// `tag`; an expected failure is dropped.
void recordUnexpected(std::exception_ptr error, const QString& tag) noexcept;

}  // namespace tillora
