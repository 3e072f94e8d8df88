#pragma once

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace tillora::test {

// What a barcode reader (zbarimg) reads off `image`: the raw bytes of the QR
// code in it; empty when it finds none.
inline QByteArray readQrCodes(const QImage& image)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qr.png"));
    image.save(path);
    QProcess reader;
    reader.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"),
                                             QStringLiteral("-Sbinary"), path});
    reader.waitForFinished(60'000);
    return reader.readAllStandardOutput();
}

}  // namespace tillora::test
