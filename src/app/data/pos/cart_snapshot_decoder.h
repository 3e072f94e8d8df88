#pragma once

#include <functional>
#include <stdexcept>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "json/json.h"

namespace tillora {

// Bytes of an event stream that are not UTF-8: the connection ends.
class EventStreamDecodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the customer display's event stream of one connection, in whatever
// pieces the bytes come: lines end at LF, CRLF or a lone CR; a line starting
// ":" is a comment; "event:" names the event (trimmed); each "data:" adds
// its rest, leading blanks dropped, to the event's data with nothing in
// between; a blank line ends the event. A "cart_snapshot" event whose data
// is a JSON object is a snapshot; any other event, and data that is not an
// object, is dropped without a word. Fields match case-sensitively at the
// very start of the line; other lines are ignored.
class CartSnapshotDecoder {
public:
    using Deliver = std::function<void(Json snapshot)>;

    // Hands on each snapshot the bytes complete, in order, as each is read.
    // Throws EventStreamDecodeError at a line that is not UTF-8 (after the
    // snapshots before it).
    void feed(QByteArrayView bytes, const Deliver& deliver);
    // The connection ended: an event it cut off is dropped; a cut-off line
    // is still checked as UTF-8 (throws as feed does).
    void finish();

private:
    void takeLine(QByteArrayView line, const Deliver& deliver);

    QByteArray partial_;     // the bytes of a line not ended yet
    bool afterCr_ = false;   // an LF right after a CR ends no second line
    QString event_;
    QString data_;
};

}  // namespace tillora
