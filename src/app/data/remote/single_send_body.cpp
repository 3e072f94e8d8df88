#include "data/remote/single_send_body.h"

#include <algorithm>
#include <cstring>

namespace tillora {

SingleSendBody::SingleSendBody(QByteArray bytes) : bytes_(std::move(bytes))
{
    // Unbuffered: QIODevice keeps no copy of its own, so a rewind is ours alone.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 SingleSendBody::bytesAvailable() const
{
    return bytes_.size() - read_;
}

qint64 SingleSendBody::readData(char* data, qint64 maxSize)
{
    const qint64 count = std::min(maxSize, bytes_.size() - read_);
    if (count <= 0)
        return atEnd() ? -1 : 0;
    std::memcpy(data, bytes_.constData() + read_, static_cast<std::size_t>(count));
    read_ += count;
    return count;
}

qint64 SingleSendBody::writeData(const char*, qint64)
{
    return -1;
}

}  // namespace tillora
