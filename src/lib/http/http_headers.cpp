/*
 * Keeps headers as a flat list of name and value pairs and finds them by a linear scan that
 * ignores ASCII case. value() is built on values(), so a repeat is noticed instead of the first
 * entry winning. The two syntax checks stand apart from the container: add() and set() run
 * neither, so code that writes headers out has to call isSendableHeader() itself.
 */
#include "http/http_headers.h"

namespace tillora {

namespace {
bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '-': case '.': case '^': case '_': case '`': case '|': case '~':
        return true;
    default:
        return false;
    }
}
}  // namespace

bool isHttpToken(QByteArrayView text)
{
    // Without this an empty name would pass, since the loop finds no bad character in it.
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

bool isSendableHeader(const HttpHeaders::Entry& header)
{
    if (!isHttpToken(header.first))
        return false;
    for (char c : header.second) {
        if (c == '\r' || c == '\n' || c == '\0')
            return false;
    }
    return true;
}

DuplicateHeaderError::DuplicateHeaderError(const QByteArray& name)
    : std::runtime_error("header \"" + name.toStdString() + "\" was sent more than once")
{
}

void HttpHeaders::add(QByteArray name, QByteArray value)
{
    entries_.append({std::move(name), std::move(value)});
}

void HttpHeaders::set(const QByteArray& name, QByteArray value)
{
    // The new entry goes to the end, not to the old place: setting A on the list A, B leaves B, A.
    remove(name);
    add(name, std::move(value));
}

void HttpHeaders::remove(const QByteArray& name)
{
    entries_.removeIf([&](const Entry& entry) { return sameName(entry.first, name); });
}

bool HttpHeaders::contains(const QByteArray& name) const
{
    for (const auto& entry : entries_) {
        if (sameName(entry.first, name))
            return true;
    }
    return false;
}

QList<QByteArray> HttpHeaders::values(const QByteArray& name) const
{
    QList<QByteArray> found;
    for (const auto& entry : entries_) {
        if (sameName(entry.first, name))
            found.append(entry.second);
    }
    return found;
}

std::optional<QByteArray> HttpHeaders::value(const QByteArray& name) const
{
    const auto found = values(name);
    if (found.isEmpty())
        return std::nullopt;
    // Values are not compared, so two identical copies throw as well.
    if (found.size() > 1)
        throw DuplicateHeaderError(name);
    return found.first();
}

}  // namespace tillora
