/*
 * Answers both dialog calls at once with notAvailable, so callers can await it like a real
 * service.
 */
#include "data/file_dialogs_provider.h"

namespace tillora {

QCoro::Task<platform::FileDialogAnswer> NoFileDialogs::openFile(platform::FileTypeFilter)
{
    co_return platform::FileDialogAnswer::notAvailable();
}

QCoro::Task<platform::FileDialogAnswer> NoFileDialogs::saveFile(QString)
{
    co_return platform::FileDialogAnswer::notAvailable();
}

}  // namespace tillora
