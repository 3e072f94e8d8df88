/*
 * Builds the text of events and comments, and writes it to the open stream in one piece, JSON
 * going through the same path as plain bytes.
 */
#include "cloud/server_sent_events.h"

#include <stdexcept>

namespace tillora::cloud {

namespace {
void requireOneLine(const QByteArray& text, const char* what)
{
    if (text.contains('\n') || text.contains('\r'))
        throw std::invalid_argument(std::string("server-sent ") + what + " holds a line break");
}
}  // namespace

QByteArray serverSentEvent(const QByteArray& name, const QByteArray& data)
{
    requireOneLine(name, "event name");
    QByteArray out = "event: " + name + '\n';
    QByteArray lines = data;
    // Pairs go first: turning lone returns into newlines first would make "a\r\nb" three lines
    // instead of two.
    lines.replace("\r\n", "\n").replace('\r', '\n');
    // Empty data still splits into one empty piece, so the event keeps a data line.
    for (const QByteArray& line : lines.split('\n'))
        out += "data: " + line + '\n';
    return out + '\n';
}

QByteArray serverSentComment(const QByteArray& text)
{
    requireOneLine(text, "comment");
    return ": " + text + '\n';
}

bool ServerSentEvents::send(const QByteArray& name, const QByteArray& data)
{
    return stream_->write(serverSentEvent(name, data));
}

bool ServerSentEvents::send(const QByteArray& name, const Json& data)
{
    return send(name, QByteArray::fromStdString(data.dump()));
}

bool ServerSentEvents::keepAlive(const QByteArray& text)
{
    return stream_->write(serverSentComment(text));
}

}  // namespace tillora::cloud
