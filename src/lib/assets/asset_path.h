#pragma once

#include <QString>

namespace tillora {

// The folder the shipped assets live in: "data/assets" beside the executable,
// or the folder named by TILLORA_ASSETS (tests and development runs).
QString assetsRoot();

// The full path of an asset, given its path under assets/ ("logo.svg",
// "fonts/ReadexPro-Regular.ttf"). An "assets/" prefix is accepted too.
QString assetPath(const QString& relative);

}  // namespace tillora
