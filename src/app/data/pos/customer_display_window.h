#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

#include "state/state.h"

namespace tillora {

// Starts one more customer display: this executable again (or `program`,
// for tests), with the launch on its command line, in
// TILLORA_CUSTOMER_DISPLAY on top of this process's environment, and in the
// request file, written whole and put on the disk before the start. The
// process is left to run on its own: never waited for, read or stopped.
// True once it started. A request file that can't be written is logged
// ("customer-display-window:request") and the start goes on; a start that
// fails is logged ("customer-display-window:exec") and gives false.
QCoro::Task<bool> openCustomerDisplayWindow(std::optional<QString> cartToken, QString language,
                                            std::optional<QString> restaurantCode, QString program = {});

// How a screen starts a display: openCustomerDisplayWindow, unless a test
// puts another in its place.
using CustomerDisplayOpener =
    std::function<QCoro::Task<bool>(std::optional<QString> cartToken, QString language,
                                    std::optional<QString> restaurantCode)>;
inline const state::Provider<CustomerDisplayOpener> customerDisplayOpenerProvider(
    [](state::Ref&) -> CustomerDisplayOpener {
        return [](std::optional<QString> cartToken, QString language, std::optional<QString> restaurantCode) {
            return openCustomerDisplayWindow(std::move(cartToken), std::move(language), std::move(restaurantCode));
        };
    },
    {.name = "customerDisplayOpenerProvider"});

}  // namespace tillora
