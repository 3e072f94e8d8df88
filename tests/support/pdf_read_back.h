#pragma once

#include <optional>

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include "json/json.h"

namespace tillora::test {

// A printed document read back with QtPdf: its page count, the first page's
// size in points, its text (one entry per line, as the reader finds them)
// and where a text stands.
class PdfReadBack {
public:
    explicit PdfReadBack(const QByteArray& pdf);
    ~PdfReadBack();

    bool loaded() const { return loaded_; }
    int pages() const { return pages_; }
    QSizeF pageSize() const { return pageSize_; }
    QString text() const { return text_; }
    // The text's lines, trimmed, without empty ones. A glyph the PDF maps
    // to no text (Qt writes none for digits shaped inside an Arabic run) reads
    // as "?".
    QStringList lines() const;
    // The same as a JSON list, to hold against a fixture's.
    Json linesJson() const;
    // The height in points of the box round the first occurrence of
    // `needle` on the first page; nothing when it is not there.
    std::optional<double> heightOf(const QString& needle) const;
    // The first page drawn at `dotsPerInch` on white.
    QImage page(double dotsPerInch) const;

private:
    struct Document;
    Document* document_;
    bool loaded_ = false;
    int pages_ = 0;
    QSizeF pageSize_;
    QString text_;
};

// The document with its creation time blanked: Qt stamps it to the second
// from the wall clock, so two builds of one document a tick apart differ
// there and nowhere else.
QByteArray withoutCreationDate(QByteArray pdf);

}  // namespace tillora::test
