#pragma once

#include <optional>

#include <QByteArray>
#include <QImage>
#include <qcoro/qcorotask.h>

#include "json/json.h"
#include "state/state.h"

namespace tillora {

// The restaurant's uploaded logo from the app settings' "logo_data_base64"
// (Base64, optionally a data URL): only PNG, JPEG and GIF bytes count; any
// other content, a bad text or no settings gives no logo.
std::optional<QImage> decodeReceiptLogo(const Json& settings);

// decodeReceiptLogo of the app settings, waited for through `ref`; no logo
// when the settings can't be had. Never fails.
QCoro::Task<std::optional<QImage>> receiptLogo(state::Ref ref);

// receiptLogo as a holder: loaded on first use, again when the app settings
// change, so each receipt does not decode the logo anew.
inline const state::FutureProvider<std::optional<QImage>> receiptLogoProvider(&receiptLogo,
                                                                              {.name = "receiptLogoProvider"});

// The application's own logo made one-colour for a receipt printer: every
// hex fill and every "st<n>" class becomes the fill #000000, and the first
// <defs> element goes.
QByteArray recolourLogoForPrint(const QByteArray& svg);

// recolourLogoForPrint of assets/logo.svg, read once per process (nothing
// when the asset can't be read, and then never tried again).
std::optional<QByteArray> appLogoFallback();

}  // namespace tillora
