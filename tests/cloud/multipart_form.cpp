/*
 * Reads a form body in one forward pass: the boundary comes from the content type, then each
 * part's head is parsed and its data cut out up to the next delimiter. The same parameter reader
 * serves the boundary and each part's name and file name. The result is all or nothing, so one
 * framing error discards the parts already read.
 */
#include "cloud/multipart_form.h"

namespace tillora::cloud {

namespace {

// The value of `key` in a header's parameters (`key="value"` or `key=value`).
std::optional<QByteArray> headerParameter(const QByteArray& header, const QByteArray& key)
{
    for (const QByteArray& raw : header.split(';')) {
        const QByteArray part = raw.trimmed();
        // The match is at the start of a trimmed piece, so "name" finds name="file" and not
        // filename="a.png".
        if (!part.startsWith(key + '='))
            continue;
        QByteArray value = part.mid(key.size() + 1);
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
            value = value.mid(1, value.size() - 2).replace("\\\"", "\"");
        return value;
    }
    return std::nullopt;
}

}  // namespace

std::optional<QList<FormPart>> parseMultipartForm(const QByteArray& contentType, const QByteArray& body)
{
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data"))
        return std::nullopt;
    const auto boundary = headerParameter(contentType, "boundary");
    if (!boundary || boundary->isEmpty())
        return std::nullopt;
    const QByteArray delimiter = "--" + *boundary;
    QList<FormPart> parts;
    qsizetype at = body.indexOf(delimiter);
    if (at < 0)
        return std::nullopt;
    for (;;) {
        // At the top of each round the position is on a delimiter. What follows it decides: two
        // dashes end the form and the rest of the body is ignored, a line break opens a part, and
        // anything else is an error.
        at += delimiter.size();
        if (body.mid(at, 2) == "--")
            return parts;
        if (body.mid(at, 2) != "\r\n")
            return std::nullopt;
        at += 2;
        const qsizetype headEnd = body.indexOf("\r\n\r\n", at);
        if (headEnd < 0)
            return std::nullopt;
        FormPart part;
        // Splitting at the line feed leaves a carriage return on each line, which the trim
        // removes.
        for (const QByteArray& line : body.mid(at, headEnd - at).split('\n')) {
            const QByteArray header = line.trimmed();
            const auto colon = header.indexOf(':');
            const QByteArray name = header.left(colon).trimmed().toLower();
            const QByteArray value = header.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = QString::fromUtf8(headerParameter(value, "name").value_or(QByteArray()));
                if (const auto file = headerParameter(value, "filename"))
                    part.fileName = QString::fromUtf8(*file);
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        const qsizetype dataStart = headEnd + 4;
        // The line break before a delimiter belongs to the framing, so it is searched for with the
        // delimiter and left out of the data. Stepping over its two bytes puts the position back
        // on the delimiter for the next round.
        const qsizetype next = body.indexOf("\r\n" + delimiter, dataStart);
        if (next < 0)
            return std::nullopt;
        part.data = body.mid(dataStart, next - dataStart);
        parts.append(std::move(part));
        at = next + 2;
    }
}

}  // namespace tillora::cloud
