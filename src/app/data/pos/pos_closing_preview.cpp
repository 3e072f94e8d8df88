/*
 * Fetches a session's closing preview once the local store holds no unpushed sale of that session,
 * asking the store up to three times with a sync pass awaited between the answers.
 */
#include "data/pos/pos_closing_preview.h"

#include "data/pos/pos_api.h"
#include "data/remote/api_exception.h"
#include "data/repositories/repository_providers.h"
#include "data/sync/api_client_provider.h"
#include "data/sync/sync_controller.h"

namespace tillora::detail {

QCoro::Task<Json> loadClosingPreview(state::Ref ref, QString sessionId)
{
    // Everything needed from `ref` is taken before the first wait, so the later steps don't depend
    // on it still being mounted.
    const std::shared_ptr<OrderRepository> orders = ref.read(orderRepositoryProvider);
    const std::shared_ptr<SyncController> sync = ref.notifier(syncControllerProvider);
    const PosApi api(ref.read(apiClientProvider));
    const Json session(toUtf8(sessionId));
    auto asking = orders->hasPendingRegisterSales(session);
    if (co_await std::move(asking)) {
        // A pass running now may already carry the sale; only when it did
        // not does one more pass run, and the answer waits for its end.
        auto running = sync->runningPassEnded();
        co_await std::move(running);
        auto again = orders->hasPendingRegisterSales(session);
        if (co_await std::move(again)) {
            auto pass = sync->syncAndWait();
            co_await std::move(pass);
        }
        // The end of a pass doesn't tell whether this session's sale got through, so the store is
        // asked again. Without this check the preview could lack that sale.
        auto last = orders->hasPendingRegisterSales(session);
        if (co_await std::move(last))
            throw ApiException(ApiErrorKind::http, QString::fromLatin1(kSyncBeforeClosing));
    }
    auto fetch = api.closingPreview(ApiId(sessionId));
    co_return co_await std::move(fetch);
}

state::FutureProvider<Json> closingPreviewFor(const QString& sessionId)
{
    return state::FutureProvider<Json>(&loadClosingPreview, sessionId,
                                       {.name = "posClosingPreviewProvider", .autoDispose = true});
}

}  // namespace tillora::detail
