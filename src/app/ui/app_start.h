#pragma once

#include <vector>

#include <QString>
#include <QStringList>

#include "data/customer_display_launch.h"
#include "data/edge_launch.h"
#include "state/state.h"

class QWidget;
struct TilloraAppLaunch;

namespace tillora {

// The application's entry, behind the library symbol the runner calls:
// decides the support folder (only the blocked app runs when none may be
// used), chooses the process's role and starts it. `runnerOverrides` are
// what the runner hands every role's container (its messenger, its services). Whatever
// escapes is logged as "uncaught" and a plain page says the till could not
// start; nothing here throws.
QWidget* startApplication(const QStringList& arguments, std::vector<state::Override> runnerOverrides);

// What the runner hands the application, as overrides of the holders that
// reach it: its messenger, and the native services it registered.
std::vector<state::Override> runnerOverrides(const TilloraAppLaunch& launch);

// The three start-ups; each returns its role's root page.
QWidget* bootstrapTill(std::vector<state::Override> overrides);
QWidget* bootstrapCustomerDisplay(const CustomerDisplayLaunch& launch, std::vector<state::Override> overrides);
QWidget* bootstrapEdge(const EdgeLaunch& launch);

// Records what an event handler let escape: "platform" in the till (which
// installs its handler for those), "uncaught" in the other roles.
void recordEventFailure(std::exception_ptr error) noexcept;

inline const QString kUncaughtTag = QStringLiteral("uncaught");
inline const QString kPlatformTag = QStringLiteral("platform");

}  // namespace tillora
