#pragma once

#include <string_view>

namespace tillora {

// Fixed words mixed into the PIN digests and key derivations of saved accounts
// and lock PINs. Saved-account files, lock-PIN files and their names only match
// under the values they were written with: never change these.

// Put before a saved account's PIN in its key derivation.
inline constexpr std::string_view kSavedUserPinPrefix = "qarth.kdfx:";
// Hashed after a saved account's key to make the verifier stored beside it.
inline constexpr std::string_view kSavedUserVerifierLabel = "pinchk";
// Put before a lock PIN in its digest.
inline constexpr std::string_view kLockPinPrefix = "qarth.gatex:";
// Put before the lock account key when naming its lock-PIN file.
inline constexpr std::string_view kLockAccountPrefix = "qarth.gatex.members:";

static_assert(kSavedUserPinPrefix.size() == 11);
static_assert(kSavedUserVerifierLabel.size() == 6);
static_assert(kLockPinPrefix.size() == 12);
static_assert(kLockAccountPrefix.size() == 20);

}  // namespace tillora
