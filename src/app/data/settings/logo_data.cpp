/*
 * Cuts a data URL down to its payload, then decodes that strictly.
 */
#include "data/settings/logo_data.h"

namespace tillora {

std::optional<QByteArray> decodeLogoData(QString text)
{
    if (text.startsWith(QLatin1String("data:")) && text.contains(QLatin1Char(',')))
        text = text.mid(text.lastIndexOf(QLatin1Char(',')) + 1);
    if (text.isEmpty())
        return std::nullopt;
    // By default Qt skips invalid characters; the abort flag makes bad input fail here.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

}  // namespace tillora
