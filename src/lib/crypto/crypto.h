#pragma once

// SHA-256, secure random bytes and a comparison that leaks no timing; the
// only home of OpenSSL in the program.

#include <QByteArray>
#include <QByteArrayView>

namespace tillora {

// SHA-256 of `data`: 32 raw bytes.
QByteArray sha256(const QByteArray& data);

// The digest as 64 lower-case hexadecimal digits.
QByteArray sha256Hex(const QByteArray& data);

// Bytes from the operating system's cryptographically secure generator.
// Throws std::runtime_error when the generator cannot deliver.
QByteArray secureRandomBytes(int count);

// Whether `a` and `b` hold the same bytes. Inputs of equal length are
// compared over every byte however early they differ, so the time taken tells
// nothing about a secret; a different length answers false at once (lengths
// of tokens and digests are no secret).
bool constantTimeEquals(QByteArrayView a, QByteArrayView b);

}  // namespace tillora
