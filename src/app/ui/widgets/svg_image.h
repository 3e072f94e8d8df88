#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QWidget>

class QSvgRenderer;

namespace tillora {

// A vector or raster image drawn at a fixed height, its width following the
// image's own proportions.
class SvgImage : public QWidget {
    Q_OBJECT
public:
    explicit SvgImage(int height, QWidget* parent = nullptr);

    // A vector image from assets/ ("logo-dark.svg"), or from bytes; false
    // when the bytes are not an image it can draw.
    void showAsset(const QString& name);
    bool showSvg(const QByteArray& bytes);
    bool showRaster(const QByteArray& bytes);

    void setImageHeight(int height);
    int imageHeight() const { return height_; }
    bool isVector() const { return raster_.isNull(); }
    // Something loaded that it can draw.
    bool hasImage() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void resizeToImage();

    int height_;
    QSvgRenderer* renderer_;
    QImage raster_;
};

}  // namespace tillora
