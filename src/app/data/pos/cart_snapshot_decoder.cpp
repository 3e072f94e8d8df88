/*
 * Turns the bytes of an event stream into cart snapshots. feed cuts the bytes into lines and keeps
 * an unfinished one in partial_ for the next call; takeLine decodes each line and gathers the
 * event's name and data until a blank line ends it. finish closes the connection's last bytes and
 * leaves the decoder empty.
 */
#include "data/pos/cart_snapshot_decoder.h"

#include <QStringDecoder>

namespace tillora {

namespace {

QString decodeLine(QByteArrayView bytes)
{
    // Each line is whole, so no sequence runs over into the next one; a BOM
    // is kept as a character, as the rest of the text is.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    // decode returns a lazy result; the conversion to QString does the work, so hasError tells
    // something only after this line.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw EventStreamDecodeError("the customer display stream sent bytes that are not UTF-8");
    return text;
}

QString withoutLeadingSpace(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && text[start].isSpace())
        ++start;
    return text.mid(start);
}

}  // namespace

void CartSnapshotDecoder::feed(QByteArrayView bytes, const Deliver& deliver)
{
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char byte = bytes[i];
        if (byte != '\n' && byte != '\r') {
            afterCr_ = false;
            continue;
        }
        // afterCr_ outlives the call: if one piece ends in CR and the next starts with LF, that LF
        // is skipped. Taken as a line end, it would make a blank line and end the event too early.
        if (byte == '\n' && afterCr_) {
            // The second half of a CRLF whose CR ended the line already.
            afterCr_ = false;
            lineStart = i + 1;
            continue;
        }
        afterCr_ = byte == '\r';
        if (partial_.isEmpty()) {
            takeLine(bytes.sliced(lineStart, i - lineStart), deliver);
        } else {
            partial_.append(bytes.sliced(lineStart, i - lineStart));
            // partial_ is emptied before the line is taken, so it holds no old bytes if takeLine
            // throws; the local array keeps the viewed bytes alive.
            const QByteArray line = std::exchange(partial_, {});
            takeLine(line, deliver);
        }
        lineStart = i + 1;
    }
    partial_.append(bytes.sliced(lineStart));
}

void CartSnapshotDecoder::finish()
{
    const QByteArray rest = std::exchange(partial_, {});
    event_.clear();
    data_.clear();
    afterCr_ = false;
    // Decoded only for its check, and last, so the state is already cleared when this throws.
    decodeLine(rest);
}

void CartSnapshotDecoder::takeLine(QByteArrayView bytes, const Deliver& deliver)
{
    const QString line = decodeLine(bytes);
    if (line.startsWith(u':'))
        return;
    if (line.isEmpty()) {
        if (event_ == u"cart_snapshot" && !data_.isEmpty()) {
            // With exceptions off, bad JSON gives a discarded value, which is not an object and so
            // is dropped below.
            Json parsed = Json::parse(data_.toStdString(), nullptr, false);
            if (parsed.is_object())
                deliver(std::move(parsed));
        }
        event_.clear();
        data_.clear();
        return;
    }
    if (line.startsWith(QLatin1String("event:")))
        event_ = line.mid(6).trimmed();
    else if (line.startsWith(QLatin1String("data:")))
        data_ += withoutLeadingSpace(line.mid(5));
}

}  // namespace tillora
