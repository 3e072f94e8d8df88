#include "local_secret.h"

#include <windows.h>

#include <dpapi.h>

namespace tillora::platform {

namespace {

std::optional<QByteArray> takeBlob(BOOL ok, DATA_BLOB& out)
{
    if (!ok)
        return std::nullopt;
    QByteArray bytes(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return bytes;
}

DATA_BLOB blobOf(const QByteArray& bytes)
{
    DATA_BLOB blob;
    blob.cbData = static_cast<DWORD>(bytes.size());
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.constData()));
    return blob;
}

}  // namespace

std::optional<QByteArray> protectLocalSecret(const QByteArray& secret)
{
    DATA_BLOB in = blobOf(secret);
    DATA_BLOB out{};
    return takeBlob(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out), out);
}

std::optional<QByteArray> unprotectLocalSecret(const QByteArray& stored)
{
    DATA_BLOB in = blobOf(stored);
    DATA_BLOB out{};
    return takeBlob(CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out),
                    out);
}

}  // namespace tillora::platform
