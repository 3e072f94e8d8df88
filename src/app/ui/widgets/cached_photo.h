#pragma once

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <qcoro/qcorotask.h>

namespace tillora {

// A product or category photo: the till's own copy when it is on disk and
// decodes, else the picture at its address (through the cloud image loader),
// else the caller's placeholder. The picture
// covers the whole box, cut to its shape, never stretched.
class CachedPhoto : public QWidget {
    Q_OBJECT
public:
    enum class Source { placeholder, file, network };

    // `placeholder` is taken over and fills the box until a picture shows,
    // and for good when none can.
    CachedPhoto(QString url, QWidget* placeholder, QWidget* parent = nullptr);

    const QString& url() const { return url_; }
    Source source() const { return source_; }
    // Rounds the picture's corners (0, the default: square).
    void setCornerRadius(double radius);

    // True until the picture, or the placeholder for good, is decided.
    bool isLoading() const { return loading_; }

signals:
    // The network picture arrived or failed.
    void settled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static QCoro::Task<> fetch(QPointer<CachedPhoto> self, QString url);
    void display(QImage image, Source source);

    QString url_;
    QPointer<QWidget> placeholder_;
    QImage image_;
    Source source_ = Source::placeholder;
    bool loading_ = false;
    double cornerRadius_ = 0;
};

}  // namespace tillora
