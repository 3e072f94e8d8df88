#pragma once

// SHA-256 and secure random bytes; the only home of OpenSSL in the program.

#include <QByteArray>

namespace tillora {

// SHA-256 of `data`: 32 raw bytes.
QByteArray sha256(const QByteArray& data);

// The digest as 64 lower-case hexadecimal digits.
QByteArray sha256Hex(const QByteArray& data);

// Bytes from the operating system's cryptographically secure generator.
// Throws std::runtime_error when the generator cannot deliver.
QByteArray secureRandomBytes(int count);

}  // namespace tillora
