/*
 * Opens a TLS connection to loopback, checks the server's key against a pin, then sends GET
 * requests over it one after the other. The constructor does all the connecting, so an object that
 * exists has passed the pin check. Replies collect in one buffer, from which get() cuts exactly
 * one reply per call and keeps any bytes beyond it. Each object owns its context, session and
 * socket, so threads with a client each share nothing here.
 */
#pragma once

#include <cstring>
#include <stdexcept>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <QByteArray>

namespace tillora::bench {

// A client as a tablet is one, without Qt so that many run on threads of
// their own: TLS to 127.0.0.1 trusting no authority, talking only once the
// certificate's public key hashes to the pin, one connection kept alive
// across requests. Blocking; throws std::runtime_error on any failure.
class PinnedTlsClient {
public:
    PinnedTlsClient(quint16 port, const QByteArray& pinBase64)
    {
        context_ = SSL_CTX_new(TLS_client_method());
        if (!context_)
            throw std::runtime_error("no TLS context");
        // The handshake would otherwise fail on a certificate no known authority signed; the pin
        // comparison below decides instead.
        SSL_CTX_set_verify(context_, SSL_VERIFY_NONE, nullptr);
        socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
        // Turns off Nagle's algorithm, so a small request leaves at once and no send delay enters
        // the measured latency.
        const int on = 1;
        ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("connect failed");
        ssl_ = SSL_new(context_);
        SSL_set_fd(ssl_, socket_);
        if (SSL_connect(ssl_) != 1)
            throw std::runtime_error("TLS handshake failed");
        // The peer's certificate is known only after the handshake, and this must come before the
        // first SSL_write().
        if (pinOfPeer() != pinBase64)
            throw std::runtime_error("the certificate does not match the pin: nothing sent");
    }
    ~PinnedTlsClient()
    {
        // SSL_shutdown() still writes to the socket, so the socket closes last. SSL_set_fd()
        // leaves the descriptor with the caller, so SSL_free() does not close it.
        if (ssl_) {
            SSL_shutdown(ssl_);
            SSL_free(ssl_);
        }
        if (socket_ >= 0)
            ::close(socket_);
        SSL_CTX_free(context_);
    }
    // A copy would free the same handles twice.
    PinnedTlsClient(const PinnedTlsClient&) = delete;
    PinnedTlsClient& operator=(const PinnedTlsClient&) = delete;

    // One GET on the kept connection; the reply's status. The body is read
    // by its Content-Length.
    int get(const char* path)
    {
        const std::string request = std::string("GET ") + path + " HTTP/1.1\r\nHost: edge\r\n\r\n";
        if (SSL_write(ssl_, request.data(), int(request.size())) <= 0)
            throw std::runtime_error("write failed");
        std::string::size_type headEnd;
        // Searches the whole buffer, since the blank line can be split across two reads.
        while ((headEnd = buffer_.find("\r\n\r\n")) == std::string::npos)
            readMore();
        const std::string head = buffer_.substr(0, headEnd);
        // In "HTTP/1.1 200 OK" the space is at 8, so parsing starts at 9 and gives 200.
        const int status = std::atoi(head.c_str() + head.find(' ') + 1);
        std::size_t length = 0;
        // The leading line break ties the match to the start of a header line. With neither
        // spelling present the length stays 0 and the body is empty.
        for (const char* name : {"\r\ncontent-length:", "\r\nContent-Length:"}) {
            const auto at = head.find(name);
            if (at != std::string::npos)
                length = std::strtoul(head.c_str() + at + std::strlen(name), nullptr, 10);
        }
        while (buffer_.size() < headEnd + 4 + length)
            readMore();
        body_ = buffer_.substr(headEnd + 4, length);
        // Without this the next get() would find this reply's head again.
        buffer_.erase(0, headEnd + 4 + length);
        return status;
    }
    const std::string& body() const { return body_; }

private:
    void readMore()
    {
        char chunk[16384];
        const int read = SSL_read(ssl_, chunk, sizeof chunk);
        // Zero or less covers an orderly close as well as an error.
        if (read <= 0)
            throw std::runtime_error("the server closed the connection");
        buffer_.append(chunk, std::size_t(read));
    }

    QByteArray pinOfPeer() const
    {
        // This call takes a reference, so X509_free() must release it; the key from get0 is only
        // borrowed. With der null, i2d_PUBKEY() allocates the buffer freed below. The 32-byte
        // SHA-256 digest becomes 44 base64 characters, padding included, and the pin must have
        // that same form.
        X509* certificate = SSL_get1_peer_certificate(ssl_);
        if (!certificate)
            return {};
        unsigned char* der = nullptr;
        const int length = i2d_PUBKEY(X509_get0_pubkey(certificate), &der);
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int digestLength = 0;
        EVP_Digest(der, std::size_t(length), digest, &digestLength, EVP_sha256(), nullptr);
        OPENSSL_free(der);
        X509_free(certificate);
        return QByteArray(reinterpret_cast<const char*>(digest), int(digestLength)).toBase64();
    }

    SSL_CTX* context_ = nullptr;
    SSL* ssl_ = nullptr;
    int socket_ = -1;
    std::string buffer_;
    std::string body_;
};

}  // namespace tillora::bench
