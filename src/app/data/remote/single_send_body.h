#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QPointer>

class QNetworkReply;

namespace tillora {

// A request body the HTTP layer can read once only. Qt sends a request again
// by itself when the connection closes before the reply; for a request the
// cloud applies every time it arrives, that would apply it twice. With this
// body the second send cannot start (Qt must rewind the body first and is
// refused), so the call ends with the lost reply instead. A redirect that
// keeps the method (307, 308) is an answer, not a loss: Qt rewinds the body to
// follow it once the reply's status is in, and that one rewind is allowed.
// (Only one: once followed, the status still reads 307 until the next answer
// comes, so a second rewind could be the resend of a lost reply.)
class SingleSendBody : public QIODevice {
public:
    explicit SingleSendBody(QByteArray bytes);

    bool isSequential() const override { return true; }
    qint64 size() const override { return bytes_.size(); }
    qint64 bytesAvailable() const override;
    bool atEnd() const override { return read_ >= bytes_.size(); }
    // Refused, unless the reply so far is the first redirect that keeps the body.
    bool reset() override;

    // The reply this body goes with.
    void setReply(QNetworkReply* reply) { reply_ = reply; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QByteArray bytes_;
    qint64 read_ = 0;
    QPointer<QNetworkReply> reply_;
    bool rewound_ = false;
};

}  // namespace tillora
