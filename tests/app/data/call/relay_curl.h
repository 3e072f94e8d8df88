#pragma once

#include <optional>

#include <QStringList>

#include "support/curl_run.h"

namespace tillora::test {

// What curl read back from the relay: the reply's bytes as they came (status
// line, headers, body), and curl's exit code (7: the connection was refused).
struct RelayReply {
    int exitCode = -1;
    QByteArray bytes;
};

// One request to the relay on loopback, sent by curl from `source` (a second
// loopback address plays another host). The event loop runs meanwhile, so a
// relay in this process answers.
inline RelayReply curlRelay(quint16 port, const QByteArray& method, const QByteArray& target,
                            const std::optional<QByteArray>& body = std::nullopt,
                            const QString& source = QStringLiteral("127.0.0.1"), const QStringList& headers = {})
{
    QStringList arguments{QStringLiteral("-sS"), QStringLiteral("-i"), QStringLiteral("--http1.1"),
                          QStringLiteral("--max-time"), QStringLiteral("20"), QStringLiteral("--interface"),
                          source, QStringLiteral("-X"), QString::fromLatin1(method)};
    for (const auto& header : headers)
        arguments << QStringLiteral("-H") << header;
    if (body)
        arguments << QStringLiteral("--data-binary") << QStringLiteral("@-");
    arguments << QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(QString::fromLatin1(target));
    const CurlRun run = runCurl(arguments, body);
    return {run.exitCode, run.out};
}

// The reply the relay gives, byte for byte.
inline QByteArray relayBytes(int status, const QByteArray& reason, const QByteArray& body = {})
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
    out += "Access-Control-Allow-Origin: *\r\n";
    if (!body.isEmpty())
        out += "Content-Type: text/plain; charset=utf-8\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    return out;
}

}  // namespace tillora::test
