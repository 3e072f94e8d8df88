/*
 * Encrypts and decrypts byte strings with DPAPI. Both directions wrap the input as a blob, make
 * the call and let takeBlob turn the outcome into an owned string or nothing.
 */
#include "win32/local_secret_win32.h"

#include <windows.h>

#include <dpapi.h>

namespace tillora::platform::win32 {

namespace {

std::optional<std::string> takeBlob(BOOL ok, DATA_BLOB& out)
{
    if (!ok)
        return std::nullopt;
    std::string bytes(reinterpret_cast<const char*>(out.pbData), out.cbData);
    // Wiped before it is freed, since after decryption this buffer holds the plain secret.
    SecureZeroMemory(out.pbData, out.cbData);
    LocalFree(out.pbData);
    return bytes;
}

// The blob borrows the string's memory, so the string must outlive it; the cast is there because
// pbData is not const.
DATA_BLOB blobOf(const std::string& bytes)
{
    DATA_BLOB blob;
    blob.cbData = static_cast<DWORD>(bytes.size());
    blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
    return blob;
}

}  // namespace

std::optional<std::string> protectForUser(const std::string& secret)
{
    DATA_BLOB in = blobOf(secret);
    DATA_BLOB out{};
    return takeBlob(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out), out);
}

std::optional<std::string> unprotectForUser(const std::string& stored)
{
    DATA_BLOB in = blobOf(stored);
    DATA_BLOB out{};
    return takeBlob(CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out),
                    out);
}

}  // namespace tillora::platform::win32
