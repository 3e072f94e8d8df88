/*
 * Hands the bytes back unchanged in both directions, so neither call returns nullopt here.
 */
#include "local_secret.h"

namespace tillora::platform {

std::optional<QByteArray> protectLocalSecret(const QByteArray& secret)
{
    return secret;
}

std::optional<QByteArray> unprotectLocalSecret(const QByteArray& stored)
{
    return stored;
}

}  // namespace tillora::platform
