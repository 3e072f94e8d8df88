// The Qt side of the secret protection on Windows; the DPAPI calls live in
// win32/, which compiles without Qt.
#include "local_secret.h"

#ifdef Q_OS_WIN
#include "win32/local_secret_win32.h"

namespace tillora::platform {

namespace {

std::optional<QByteArray> bytesOf(const std::optional<std::string>& result)
{
    if (!result)
        return std::nullopt;
    return QByteArray::fromStdString(*result);
}

}  // namespace

std::optional<QByteArray> protectLocalSecret(const QByteArray& secret)
{
    return bytesOf(win32::protectForUser(secret.toStdString()));
}

std::optional<QByteArray> unprotectLocalSecret(const QByteArray& stored)
{
    return bytesOf(win32::unprotectForUser(stored.toStdString()));
}

}  // namespace tillora::platform
#endif
