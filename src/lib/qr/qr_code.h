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

// How much of a symbol may be damaged and still read: about 7 % (low) to
// 30 % (high). The higher the level, the bigger the symbol for the same data.
enum class QrLevel { low, medium, quartile, high };

// `data` as one symbol in byte mode at `level`, in the smallest version that
// holds it; nothing when no version does.
std::optional<QrSymbol> encodeQrBytes(const QByteArray& data, QrLevel level);

}  // namespace tillora
