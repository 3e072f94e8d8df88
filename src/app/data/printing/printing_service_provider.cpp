/*
 * Refuses every print job by throwing PrintJobRefused, and gives a null preview.
 */
#include "data/printing/printing_service_provider.h"

namespace tillora {

namespace {
const char* const kNoPrinting = "operating-system printing is not available in this process";
}

QCoro::Task<bool> NoOsPrinting::printDirect(QByteArray, QString, QString)
{
    throw platform::PrintJobRefused(kNoPrinting);
    // Never reached, but it makes the function a coroutine, so the refusal surfaces at co_await.
    co_return false;
}

QCoro::Task<bool> NoOsPrinting::printWithDialog(QByteArray, QString)
{
    throw platform::PrintJobRefused(kNoPrinting);
    co_return false;
}

QWidget* NoOsPrinting::createPreview(QByteArray, QWidget*)
{
    return nullptr;
}

}  // namespace tillora
