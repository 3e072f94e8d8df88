/*
 * Loads a PDF from memory and answers questions about its text and look. The constructor reads the
 * page count and the first page's size and text once; lines and linesJson work on that stored
 * text, while heightOf and page go back to the open document. If loading fails, the stored values
 * keep their defaults and the queries give empty results.
 */
#include "support/pdf_read_back.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QRegularExpression>

namespace tillora::test {

struct PdfReadBack::Document {
    // Declared before the document that reads from it, so it is destroyed after it.
    QBuffer buffer;
    QPdfDocument pdf;
};

PdfReadBack::PdfReadBack(const QByteArray& bytes) : document_(new Document)
{
    document_->buffer.setData(bytes);
    document_->buffer.open(QIODevice::ReadOnly);
    document_->pdf.load(&document_->buffer);
    loaded_ = document_->pdf.status() == QPdfDocument::Status::Ready;
    if (!loaded_)
        return;
    pages_ = document_->pdf.pageCount();
    pageSize_ = document_->pdf.pagePointSize(0);
    text_ = document_->pdf.getAllText(0).text();
}

PdfReadBack::~PdfReadBack()
{
    delete document_;
}

QStringList PdfReadBack::lines() const
{
    QStringList lines;
    for (QString line : text_.split(QRegularExpression(QStringLiteral("[\r\n]+")))) {
        // A glyph the PDF gives no text for comes back as its bare code.
        for (QChar& c : line) {
            if (c.unicode() < 0x20)
                c = u'?';
        }
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines << trimmed;
    }
    return lines;
}

Json PdfReadBack::linesJson() const
{
    Json list = Json::array();
    for (const QString& line : lines())
        list.push_back(toUtf8(line));
    return list;
}

std::optional<double> PdfReadBack::heightOf(const QString& needle) const
{
    const qsizetype at = text_.indexOf(needle);
    if (!loaded_ || at < 0)
        return std::nullopt;
    // The stored text is this page's whole text, so a position in it serves as the character index
    // here.
    const QPdfSelection selection = document_->pdf.getSelectionAtIndex(0, int(at), int(needle.size()));
    if (!selection.isValid())
        return std::nullopt;
    return selection.boundingRectangle().height();
}

QImage PdfReadBack::page(double dotsPerInch) const
{
    if (!loaded_)
        return {};
    // A point is 1/72 inch: 144 points at 203 dots per inch become 406 pixels.
    const QSize size = (pageSize_ * dotsPerInch / 72.0).toSize();
    QImage drawn = document_->pdf.render(0, size);
    // The rendering may leave the paper transparent, so it is painted over white.
    QImage page(drawn.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, drawn);
    return page;
}

QByteArray withoutCreationDate(QByteArray pdf)
{
    static const QByteArray key = "/CreationDate (D:";
    const qsizetype at = pdf.indexOf(key);
    if (at < 0)
        return pdf;
    const qsizetype from = at + key.size();
    const qsizetype to = pdf.indexOf(')', from);
    if (to < 0)
        return pdf;
    // Same length, so the cross-reference offsets still agree.
    return pdf.replace(from, to - from, QByteArray(to - from, '0'));
}

}  // namespace tillora::test
