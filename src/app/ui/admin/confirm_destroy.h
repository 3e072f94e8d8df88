#pragma once

#include <functional>

#include <QPointer>
#include <QString>
#include <qcoro/qcorotask.h>

#include "data/remote/api_client.h"
#include "state/state.h"
#include "ui/widgets/confirm_dialog.h"

namespace tillora {

class AppLocalizations;
class OverlayHost;
class PageOverlay;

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

// The question of a detail page's Delete: `title`, then "“<name>” will be
// permanently removed.", Cancel and a red Delete.
ConfirmTexts deleteQuestion(const AppLocalizations& l10n, QString title, const QString& name, QString objectName);

// What a detail page's Delete removes and what it changes.
struct PageDelete {
    ConfirmTexts question;
    QString resource;
    ApiId id;
    std::function<void(state::Container&)> invalidate;  // what held the record
    QString deletedNotice;
};

// A detail page's Delete, one at a time per page: asks on the page's host
// and, on yes while the page is still shown, deletes. Refused: the notice
// "Delete failed: <message>", the page stays. Deleted: `invalidate`, the
// page closes, then the notice. The notices stay reachable after the page
// has closed; other failures escape to the caller.
QCoro::Task<> deleteFromPage(QPointer<PageOverlay> page, state::WeakContainer container, PageDelete what);

}  // namespace tillora
