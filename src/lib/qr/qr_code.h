#pragma once

#include <optional>
#include <vector>

#include <QByteArray>

namespace tillora {

// One QR symbol: `width` modules a side, row by row, true for dark.
struct QrSymbol {
    int width = 0;
    std::vector<bool> modules;

    bool isDark(int row, int column) const { return modules[static_cast<size_t>(row * width + column)]; }
    friend bool operator==(const QrSymbol&, const QrSymbol&) = default;
};

// `data` as one symbol in byte mode with error correction level H, in the
// smallest version that holds it; nothing when no version does.
std::optional<QrSymbol> encodeQrBytesLevelH(const QByteArray& data);

}  // namespace tillora
