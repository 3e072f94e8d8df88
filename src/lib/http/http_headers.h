#pragma once

#include <optional>
#include <stdexcept>
#include <utility>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace tillora {

// A header asked for as a single value arrived more than once.
class DuplicateHeaderError : public std::runtime_error {
public:
    explicit DuplicateHeaderError(const QByteArray& name);
};

// Headers as they came (or as they will go): in order, duplicates kept, names
// compared without regard to case.
class HttpHeaders {
public:
    using Entry = std::pair<QByteArray, QByteArray>;

    void add(QByteArray name, QByteArray value);
    // Replaces every header of that name with one.
    void set(const QByteArray& name, QByteArray value);
    void remove(const QByteArray& name);

    bool contains(const QByteArray& name) const;
    QList<QByteArray> values(const QByteArray& name) const;
    // The one value of `name`, nothing when absent; throws DuplicateHeaderError
    // when it came more than once, so a repeated credential is never guessed at.
    std::optional<QByteArray> value(const QByteArray& name) const;

    const QList<Entry>& entries() const { return entries_; }
    qsizetype size() const { return entries_.size(); }
    bool isEmpty() const { return entries_.isEmpty(); }

private:
    QList<Entry> entries_;
};

// A token as HTTP defines it: a method, a header name.
bool isHttpToken(QByteArrayView text);

// Whether a header may go on the wire as it stands: its name a token, its
// value free of CR, LF and NUL. A line break in a value would end the header
// early and let the value write headers, or a reply, of its own.
bool isSendableHeader(const HttpHeaders::Entry& header);

}  // namespace tillora
