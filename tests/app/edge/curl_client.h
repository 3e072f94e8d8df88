#pragma once

#include <algorithm>

#include <QStringList>

#include "json/json.h"
#include "support/curl_run.h"

namespace tillora::test {

// What curl made of one request: its exit code (0 when a reply came; 90
// when the pinned key did not match), the status and the body.
struct CurlReply {
    int exitCode = -1;
    int status = 0;
    QByteArray body;
    QByteArray error;
    Json json() const { return parseJson(body).value_or(Json()); }
};

// curl over TLS to the edge on loopback, trusting the certificate by its pin
// alone (no authority). The event loop runs while curl does, so a server in
// this process answers.
inline CurlReply curlEdge(quint16 port, const QString& pin, const QByteArray& method, const QByteArray& path,
                          const QStringList& headers = {}, const std::optional<QByteArray>& body = std::nullopt)
{
    QStringList arguments{QStringLiteral("-sS"), QStringLiteral("--insecure"), QStringLiteral("--pinnedpubkey"),
                          QStringLiteral("sha256//") + pin, QStringLiteral("--max-time"), QStringLiteral("20"),
                          QStringLiteral("-X"), QString::fromLatin1(method), QStringLiteral("-w"),
                          QStringLiteral("\n%{http_code}")};
    for (const auto& header : headers)
        arguments << QStringLiteral("-H") << header;
    if (body)
        arguments << QStringLiteral("--data-binary") << QStringLiteral("@-");
    arguments << QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(QString::fromLatin1(path));
    const CurlRun run = runCurl(arguments, body);
    CurlReply reply;
    reply.exitCode = run.exitCode;
    const auto lastLine = run.out.lastIndexOf('\n');
    reply.status = run.out.mid(lastLine + 1).toInt();
    reply.body = run.out.left(std::max<qsizetype>(lastLine, 0));
    reply.error = run.error;
    return reply;
}

}  // namespace tillora::test
