#pragma once

#include <exception>
#include <functional>
#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

#include "data/saved_user.h"
#include "state/state.h"

namespace tillora {

// What the sign-in screen needs from the data side: the one step both ways of
// signing in end with, the password sign-in, and the PIN sign-in of a saved
// account. The screen keeps its own busy flags and messages.

// Makes the cashier signed in: the identifier, then the token with the name,
// then a sync pass that nobody waits for. Everything else follows the token.
void startSession(state::Container& container, const QString& identifier, const QString& token,
                  const std::optional<QString>& cashierName);

// The line shown under the password fields for a failed password sign-in:
// "Invalid credentials" for 401 and 419, an ApiException's own message, else
// the error's text.
QString signInErrorText(std::exception_ptr error);

// Opens the quick-PIN dialog; gives the confirmed PIN, or none when skipped.
using QuickPinQuestion = std::function<QCoro::Task<std::optional<QString>>()>;
// Whether the screen that started the sign-in is still shown.
using StillShown = std::function<bool()>;

// Password sign-in: the cloud's sign-in call, then (with a restaurant chosen)
// the quick-PIN offer, whose four digits become both the saved account's PIN
// and the lock PIN, then startSession. Gives the error line to show, or none
// when the cashier is signed in or the screen (or the container) went away
// meanwhile.
QCoro::Task<std::optional<QString>> signInWithPassword(state::WeakContainer container, QString identifier,
                                                       QString password, QuickPinQuestion askQuickPin,
                                                       StillShown stillShown);

// PIN sign-in with a saved account: deciphers its token locally (no network),
// and when that gives a token, starts the session. False for a wrong PIN or a
// damaged entry.
bool signInWithSavedAccount(state::Container& container, const SavedUser& account, const QString& pin);

}  // namespace tillora
