#pragma once

#include <optional>

#include <QImage>
#include <QString>

#include "qr/qr_code.h"

namespace tillora {

// The pairing payload as a QR image: byte mode (UTF-8), level H, the smallest
// version; a white square of `size` pixels with a 12-pixel margin, the
// modules black inside it. Text too long for any version gives the square
// with "QR unavailable — use the code below" instead. Drawing text needs the
// GUI application object.
class EdgePairingQr {
public:
    explicit EdgePairingQr(const QString& data, int size = kSize);

    // Takes new data; the image is drawn again only when the symbol changes.
    void setData(const QString& data);

    const QImage& image() const { return image_; }
    // Whether the data fitted in a symbol.
    bool encoded() const { return symbol_.has_value(); }
    // How often the image has been drawn (once at construction).
    int drawings() const { return drawings_; }

    static constexpr int kSize = 240;
    static constexpr int kMargin = 12;

private:
    void draw();

    int size_;
    std::optional<QrSymbol> symbol_;
    QImage image_;
    int drawings_ = 0;
};

inline constexpr const char* kEdgeQrUnavailableText = "QR unavailable — use the code below";

}  // namespace tillora
