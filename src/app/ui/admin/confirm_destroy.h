#pragma once

#include <functional>

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include "data/remote/api_client.h"
#include "state/state.h"
#include "ui/widgets/confirm_dialog.h"

namespace tillora {

class OverlayHost;

// How a delete the user was asked about ended.
struct DestroyOutcome {
    enum class Kind { declined, deleted, refused };
    Kind kind = Kind::declined;
    QString message;  // the cloud's, when refused
};

// Asks `question` on `host` and, on yes (and while `goOn`, when given, still
// says so), deletes `resource`/`id` through the container's REST client. A
// refusal (an ApiException) comes back with its message; other failures
// escape to the caller. The caller shows the notices and reloads what the
// delete changed.
QCoro::Task<DestroyOutcome> confirmAndDestroy(QPointer<OverlayHost> host, state::WeakContainer container,
                                              ConfirmTexts question, QString resource, ApiId id,
                                              std::function<bool()> goOn = {});

}  // namespace tillora
