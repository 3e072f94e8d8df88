/*
 * Builds percent-encoded paths and query strings from raw values, and decodes single path segments
 * with strict checks. A UrlPath grows by appending: text data goes through encodePathSegment()
 * first, fixed text goes in unchanged, and one helper puts the slashes between them. The query
 * side walks a JSON tree recursively, carrying the parameter name built so far down to each
 * scalar, where the pair is encoded and added to one shared buffer.
 */
#include "http/url_path.h"

#include <QStringDecoder>
#include <QUrl>

#include "http/hex_digit.h"

namespace tillora {

QString encodePathSegment(const QString& segment)
{
    // Dot segments are legal bytes but would be folded by servers and proxies.
    if (segment == u".")
        return QStringLiteral("%2E");
    if (segment == u"..")
        return QStringLiteral("%2E%2E");
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

std::optional<QString> decodePathSegment(QByteArrayView segment)
{
    // Escapes are gathered as raw bytes and decoded as UTF-8 only at the end, because one
    // character may span several escapes: "%C3%A9" gives two bytes but one letter.
    QByteArray bytes;
    bytes.reserve(segment.size());
    for (qsizetype i = 0; i < segment.size(); ++i) {
        if (segment[i] != '%') {
            bytes.append(segment[i]);
            continue;
        }
        if (i + 2 >= segment.size())
            return std::nullopt;
        const int high = hexDigitValue(segment[i + 1]);
        const int low = hexDigitValue(segment[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(static_cast<char>(high * 16 + low));
        i += 2;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return text;
}

UrlPath& UrlPath::fixed(const QString& part)
{
    append(part);
    return *this;
}

UrlPath& UrlPath::segment(const QString& value)
{
    append(encodePathSegment(value));
    return *this;
}

UrlPath& UrlPath::segment(qint64 value)
{
    append(QString::number(value));
    return *this;
}

void UrlPath::append(const QString& part)
{
    // A slash is added only when the text so far is non-empty and does not end in one, so "a/" and
    // "b" give "a/b"; a leading slash in the part itself is kept.
    if (!text_.isEmpty() && !text_.endsWith(u'/'))
        text_ += u'/';
    text_ += part;
}

namespace {

QByteArray valueText(const Json& value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return QByteArray::fromStdString(value.get<std::string>());
    return QByteArray::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void appendParameter(QByteArray& out, const QByteArray& name, const Json& value)
{
    if (value.is_object()) {
        // Nesting extends the name: {"f":{"a":[1,2]}} ends as f%5Ba%5D=1&f%5Ba%5D=2, and an empty
        // object or list adds nothing.
        for (const auto& [key, inner] : value.items())
            appendParameter(out, name + '[' + QByteArray::fromStdString(key) + ']', inner);
        return;
    }
    if (value.is_array()) {
        for (const auto& element : value)
            appendParameter(out, name, element);
        return;
    }
    if (!out.isEmpty())
        out += '&';
    out += QUrl::toPercentEncoding(QString::fromUtf8(name)) + '=' +
           QUrl::toPercentEncoding(QString::fromUtf8(valueText(value)));
}

}  // namespace

QByteArray encodeQueryString(const Json& parameters)
{
    QByteArray out;
    if (!parameters.is_object())
        return out;
    for (const auto& [name, value] : parameters.items())
        appendParameter(out, QByteArray::fromStdString(name), value);
    return out;
}

}  // namespace tillora
