#pragma once

#include <QString>

#include "data/updates/update_providers.h"
#include "state/state.h"

namespace tillora::test {

// The till of a build without a central address: its update check asks
// nobody, so a test that shows the shell never looks up the maker's host.
inline state::Override noCentralApi()
{
    return centralApiBaseUrlProvider.overrideWithValue(QStringLiteral("http://127.0.0.1/api/v1"));
}

}  // namespace tillora::test
