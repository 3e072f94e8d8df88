/*
 * Deletes a record after asking the user, and tells apart a no, a success and a refusal by the
 * cloud. One coroutine asks and sends the request; a second wraps it for a detail page and adds
 * the lock against a second delete, the reload, the closing and the notices. Page, host and
 * container can disappear during a wait, so they are held weakly and tested again after it.
 */
#include "ui/admin/confirm_destroy.h"

#include "data/remote/api_exception.h"
#include "data/sync/api_client_provider.h"
#include "ui/app_keys.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/notice_host.h"
#include "ui/widgets/page_overlay.h"

namespace tillora {

// Parameters are taken by value because the coroutine still uses them after it has been suspended.
// "Declined" stands for a no as well as for a missing host or container and for a `goOn` that says
// stop; in these cases nothing was sent.
QCoro::Task<DestroyOutcome> confirmAndDestroy(QPointer<OverlayHost> host, state::WeakContainer container,
                                              ConfirmTexts question, QString resource, ApiId id,
                                              std::function<bool()> goOn)
{
    if (!host || !container)
        co_return DestroyOutcome{};
    QCoro::Task<bool> asking = tillora::confirm(*host, std::move(question));
    const bool yes = co_await std::move(asking);
    // `goOn` is asked after the answer, since the page may have closed while the question was
    // open. It is tested first because calling an empty std::function throws.
    if (!yes || !container || (goOn && !goOn()))
        co_return DestroyOutcome{};
    // The shared pointer keeps the client alive through the request, even if the container goes
    // meanwhile.
    const std::shared_ptr<ApiClient> client = container->read(apiClientProvider);
    try {
        QCoro::Task<> request = client->destroy(resource, id);
        co_await std::move(request);
    } catch (const ApiException& refused) {
        co_return DestroyOutcome{.kind = DestroyOutcome::Kind::refused, .message = refused.message()};
    }
    co_return DestroyOutcome{.kind = DestroyOutcome::Kind::deleted};
}

ConfirmTexts deleteQuestion(const AppLocalizations& l10n, QString title, const QString& name, QString objectName)
{
    // The name is put before the translated phrase, not into it, so the text looked up is the same
    // for any record.
    return ConfirmTexts{
        .title = std::move(title),
        .message = QStringLiteral("“") + name + QStringLiteral("” ") + l10n.t(QStringLiteral("will be permanently removed.")),
        .cancel = l10n.t(QStringLiteral("Cancel")),
        .confirm = l10n.t(QStringLiteral("Delete")),
        .objectName = std::move(objectName),
        .destructive = true,
    };
}

QCoro::Task<> deleteFromPage(QPointer<PageOverlay> page, state::WeakContainer container, PageDelete what)
{
    static constexpr const char* kDeleting = "tilloraDeleting";
    if (!page || page->isFinished() || page->property(kDeleting).toBool())
        co_return;
    // The mark sits on the page itself, so a second call for the same page returns at once, while
    // other pages are not held up.
    page->setProperty(kDeleting, true);
    // Takes the mark off on each way out, including an exception, so the page can be asked again
    // after a no or a failure.
    struct ClearDeleting {
        QPointer<PageOverlay> page;
        ~ClearDeleting()
        {
            if (page)
                page->setProperty(kDeleting, false);
        }
    } clear{page};

    // Host and translations are fetched before the wait, because the page they come from may be
    // gone after it.
    const QPointer<OverlayHost> host = overlayHostFor(page);
    if (!host)
        co_return;
    const AppLocalizations l10n = l10nOf(page);
    // Only the question is moved out of `what`; its `invalidate` and `deletedNotice` are needed
    // after the wait.
    QCoro::Task<DestroyOutcome> deleting =
        confirmAndDestroy(host, container, std::move(what.question), what.resource, what.id,
                          [page] { return page && !page->isFinished(); });
    const DestroyOutcome outcome = co_await std::move(deleting);
    if (outcome.kind == DestroyOutcome::Kind::declined)
        co_return;
    if (outcome.kind == DestroyOutcome::Kind::refused) {
        if (host)
            host->notices()->showNotice({.text = l10n.t(QStringLiteral("Delete failed:")) + u' ' + outcome.message,
                                         .tone = NoticeTone::error});
        co_return;
    }
    // Runs even when the page has closed meanwhile: the record is gone, and whatever held it has
    // to load again.
    if (container && what.invalidate)
        what.invalidate(*container);
    if (page && !page->isFinished())
        page->dismiss();
    if (host)
        host->notices()->showNotice({.text = what.deletedNotice, .tone = NoticeTone::success});
}

}  // namespace tillora
