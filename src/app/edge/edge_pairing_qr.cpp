/*
 * Encodes text as a QR symbol and paints it into an image held ready for display. The symbol
 * decides whether new data needs a redraw, and its absence selects the fallback text.
 */
#include "edge/edge_pairing_qr.h"

#include <QPainter>

namespace tillora {

EdgePairingQr::EdgePairingQr(const QString& data, int size)
    : size_(size), symbol_(encodeQrBytes(data.toUtf8(), QrLevel::high))
{
    draw();
}

void EdgePairingQr::setData(const QString& data)
{
    auto symbol = encodeQrBytes(data.toUtf8(), QrLevel::high);
    if (symbol == symbol_)
        return;
    symbol_ = std::move(symbol);
    draw();
}

void EdgePairingQr::draw()
{
    ++drawings_;
    image_ = QImage(size_, size_, QImage::Format_RGB32);
    image_.fill(Qt::white);
    QPainter painter(&image_);
    if (!symbol_) {
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, 0, size_, size_), Qt::AlignCenter | Qt::TextWordWrap,
                         QString::fromUtf8(kEdgeQrUnavailableText));
        return;
    }
    const int modules = symbol_->width;
    // An empty symbol leaves the plain white square and must not reach the division below.
    if (modules == 0)
        return;
    // The margin is taken off both sides: at size 240 that leaves 216 pixels, so a symbol 21
    // modules wide gets about 10.29 pixels per module.
    const double area = size_ - 2.0 * kMargin;
    const double module = area / modules;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(kMargin, kMargin);
    // Each module reaches half a pixel into its neighbours, so no seams show
    // between dark modules at fractional sizes.
    for (int row = 0; row < modules; ++row) {
        for (int column = 0; column < modules; ++column) {
            if (symbol_->isDark(row, column))
                painter.fillRect(QRectF(column * module, row * module, module + 0.5, module + 0.5), Qt::black);
        }
    }
}

}  // namespace tillora
