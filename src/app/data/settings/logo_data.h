#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace tillora {

// The bytes of the app settings' "logo_data_base64": Base64, or a data URL
// whose part after its last comma is Base64. Nothing for an empty or badly
// encoded text.
std::optional<QByteArray> decodeLogoData(QString text);

}  // namespace tillora
