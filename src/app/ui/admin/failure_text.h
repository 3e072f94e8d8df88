#pragma once

#include <exception>

#include <QString>

namespace tillora {

// A failure as the back office's banners and notices show it: its text form
// ("ApiException(network, null): …" for a cloud failure) with the first
// "ApiException" taken out.
QString failureText(const std::exception& error);

}  // namespace tillora
