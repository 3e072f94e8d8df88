#include "data/available_branches.h"

#include <QUuid>

#include "data/pos/pos_api.h"
#include "data/sync/api_client_provider.h"
#include "data/sync/auth_token.h"

namespace tillora {

QCoro::Task<Json> loadAvailableBranches(state::Ref ref)
{
    ref.watch(authTokenProvider);
    PosApi api(ref.read(apiClientProvider));
    // The configuration is read as a viewer of a cart made up for this call,
    // for no branch in particular.
    const QString viewer = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const Json configuration = co_await api.configuration(viewer);
    const auto branches = configuration.find("branches");
    if (branches == configuration.end() || !branches->is_array())
        co_return Json::array();
    co_return *branches;
}

}  // namespace tillora
