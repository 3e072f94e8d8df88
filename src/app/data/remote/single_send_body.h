#pragma once

#include <QByteArray>
#include <QIODevice>

namespace tillora {

// A request body the HTTP layer can read once only. Qt sends a request again
// by itself when the connection closes before the reply; for a request the
// cloud applies every time it arrives, that would apply it twice. With this
// body the second send cannot start (Qt must rewind the body first and is
// refused), so the call ends with the lost reply instead. (Redirects are
// followed with a new request and a new body, so Qt never needs to rewind.)
class SingleSendBody : public QIODevice {
public:
    explicit SingleSendBody(QByteArray bytes);

    bool isSequential() const override { return true; }
    qint64 size() const override { return bytes_.size(); }
    qint64 bytesAvailable() const override;
    bool atEnd() const override { return read_ >= bytes_.size(); }
    // Always refused: the only rewind Qt asks for is the one of a resend.
    bool reset() override { return false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    QByteArray bytes_;
    qint64 read_ = 0;
};

}  // namespace tillora
