#include "ui/admin/confirm_destroy.h"

#include "data/remote/api_exception.h"
#include "data/sync/api_client_provider.h"
#include "ui/overlay/overlay_host.h"

namespace tillora {

QCoro::Task<DestroyOutcome> confirmAndDestroy(QPointer<OverlayHost> host, state::WeakContainer container,
                                              ConfirmTexts question, QString resource, ApiId id,
                                              std::function<bool()> goOn)
{
    if (!host || !container)
        co_return DestroyOutcome{};
    QCoro::Task<bool> asking = tillora::confirm(*host, std::move(question));
    const bool yes = co_await std::move(asking);
    if (!yes || !container || (goOn && !goOn()))
        co_return DestroyOutcome{};
    const std::shared_ptr<ApiClient> client = container->read(apiClientProvider);
    try {
        QCoro::Task<> request = client->destroy(resource, id);
        co_await std::move(request);
    } catch (const ApiException& refused) {
        co_return DestroyOutcome{.kind = DestroyOutcome::Kind::refused, .message = refused.message()};
    }
    co_return DestroyOutcome{.kind = DestroyOutcome::Kind::deleted};
}

}  // namespace tillora
