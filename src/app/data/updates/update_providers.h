#pragma once

#include <memory>

#include <QString>

#include "data/updates/update_repository.h"
#include "data/updates/update_service.h"
#include "state/state.h"

namespace tillora {

namespace detail {
QString readCentralApiBaseUrl(state::Ref& ref);
std::shared_ptr<UpdateRepository> buildUpdateRepository(state::Ref& ref);
std::shared_ptr<UpdateService> buildUpdateService(state::Ref& ref);
}  // namespace detail

// The central API base this till asks for updates: the build's setting.
// Tests point it at the stand-in central.
inline const state::Provider<QString> centralApiBaseUrlProvider(detail::readCentralApiBaseUrl,
                                                                {.name = "centralApiBaseUrlProvider"});
// The one HttpUpdateRepository, made once.
inline const state::Provider<std::shared_ptr<UpdateRepository>> updateRepositoryProvider(
    detail::buildUpdateRepository, {.name = "updateRepositoryProvider"});
inline const state::Provider<std::shared_ptr<UpdateService>> updateServiceProvider(
    detail::buildUpdateService, {.name = "updateServiceProvider"});

}  // namespace tillora
