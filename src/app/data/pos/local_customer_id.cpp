/*
 * Hashes the uuid's UTF-8 bytes into a stable id from -1 to -2147483648.
 */
#include "data/pos/local_customer_id.h"

namespace tillora {

qint64 localCustomerId(const QString& uuid)
{
    quint32 hash = 2166136261u;
    for (const char byte : uuid.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return -1 - qint64(hash & 0x7fffffffu);
}

}  // namespace tillora
