#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace tillora {

// A preview of a picture of the cloud (a product photo, an image setting),
// loaded through the cloud image loader: http and https only. Without an
// address, and while it loads, it shows its placeholder glyph; when the
// picture cannot be shown, its broken glyph. Set the box's size from outside.
class CloudImageView : public QWidget {
    Q_OBJECT
public:
    enum class State { empty, loading, loaded, broken };
    // cover: the picture fills the box, cut to its shape; contain: the whole
    // picture fits inside the box less the inset.
    enum class Fit { cover, contain };

    explicit CloudImageView(QWidget* parent = nullptr);

    // Loads `url` (nothing for an empty one); the result of an earlier
    // address is dropped. The same address again changes nothing.
    void setUrl(const QString& url);
    const QString& url() const { return url_; }
    State state() const { return state_; }
    const QImage& image() const { return image_; }

    void setFit(Fit fit, int inset = 0);
    void setCornerRadius(qreal radius);
    // The box's own fill and border; none by default.
    void setFrame(QColor fill, QColor border = {});
    void setPlaceholderGlyph(char16_t glyph, QColor color, int size);
    void setBrokenGlyph(char16_t glyph, QColor color, int size);

signals:
    // The picture arrived or could not be shown.
    void settled();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Glyph {
        char16_t glyph;
        QColor color;
        int size;
    };
    static QCoro::Task<> load(QPointer<CloudImageView> self, QString url, quint64 generation);
    void paintGlyph(class QPainter& painter, const Glyph& glyph) const;

    QString url_;
    QImage image_;
    State state_ = State::empty;
    quint64 generation_ = 0;
    Fit fit_ = Fit::cover;
    int inset_ = 0;
    qreal radius_ = 0;
    QColor fill_;
    QColor border_;
    Glyph placeholder_;
    Glyph broken_;
};

}  // namespace tillora
