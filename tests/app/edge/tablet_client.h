#pragma once

#include <memory>
#include <optional>
#include <stdexcept>

#include <QSslCertificate>
#include <QString>

#include "crypto/crypto.h"
#include "json/json.h"
#include "support/raw_http_client.h"
#include "tls/certificate_key.h"

namespace tillora::test {

// The pin of the certificate a server presented, as a tablet computes it.
inline QString pinOf(const QSslCertificate& certificate)
{
    return QString::fromLatin1(sha256(certificatePublicKeyInfo(certificate.toDer(), /*der=*/true)).toBase64());
}

// A tablet as Plattiq is one: it trusts no authority, accepts whatever chain
// the edge presents, and talks only when the public key of the certificate
// hashes to the pin from the pairing payload. It keeps its connection open
// across requests and opens a new one when the edge has closed it.
class TabletClient {
public:
    class PinRefused : public std::runtime_error {
    public:
        PinRefused() : std::runtime_error("the edge's certificate does not match the pin: nothing sent") {}
    };

    struct Reply {
        int status = 0;
        HttpHeaders headers;
        QByteArray body;
        Json json() const { return parseJson(body).value_or(Json()); }
    };

    TabletClient(quint16 port, QString pin) : port_(port), pin_(std::move(pin)) {}

    // One request; nothing when no reply came (the edge closed the connection
    // or stayed silent). Throws PinRefused, having sent nothing, when the
    // certificate does not match.
    std::optional<Reply> request(const QByteArray& method, const QByteArray& path, const QString& token = {},
                                 const QByteArray& body = {}, const QList<HttpHeaders::Entry>& headers = {})
    {
        QByteArray bytes = method + ' ' + path + " HTTP/1.1\r\nHost: edge\r\n";
        if (!token.isEmpty())
            bytes += "Authorization: Bearer " + token.toUtf8() + "\r\n";
        for (const auto& [name, value] : headers)
            bytes += name + ": " + value + "\r\n";
        if (!body.isEmpty() || method == "POST" || method == "PUT" || method == "PATCH")
            bytes += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        bytes += "\r\n" + body;
        // A kept-alive connection the edge has closed in the meantime (its
        // idle time-out) takes the request and answers nothing: the request
        // goes again on a new one, as clients of a connection pool do.
        for (int attempt = 0; attempt < 2; ++attempt) {
            connectIfClosed();
            const bool reused = sent_ > 0 && sentOnThisConnection_ > 0;
            connection_->send(bytes);
            ++sent_;
            ++sentOnThisConnection_;
            const auto raw = connection_->readReply(std::chrono::seconds(10));
            if (raw)
                return Reply{raw->status, raw->headers, raw->body};
            if (!reused || connection_->connected() || !connection_->unread().isEmpty())
                return std::nullopt;
        }
        return std::nullopt;
    }
    std::optional<Reply> get(const QByteArray& path, const QString& token = {}) { return request("GET", path, token); }
    std::optional<Reply> post(const QByteArray& path, const Json& body, const QString& token = {})
    {
        return request("POST", path, token, QByteArray::fromStdString(body.dump()));
    }

    // Requests written, and connections opened, so far.
    int sent() const { return sent_; }
    int connections() const { return connections_; }

private:
    void connectIfClosed()
    {
        if (connection_ && connection_->connected())
            return;
        connection_ = std::make_unique<RawHttpClient>(port_, /*tls=*/true);
        ++connections_;
        sentOnThisConnection_ = 0;
        if (!connection_->connected() || pinOf(connection_->peerCertificate()) != pin_) {
            connection_->abort();
            connection_.reset();
            throw PinRefused();
        }
    }

    quint16 port_;
    QString pin_;
    std::unique_ptr<RawHttpClient> connection_;
    int sent_ = 0;
    int connections_ = 0;
    int sentOnThisConnection_ = 0;
};

}  // namespace tillora::test
