/*
 * Provides the two logos a receipt can carry: the restaurant's uploaded picture, decoded from the
 * app settings, and the application's own SVG turned black. Failures on either path end in an
 * empty optional, so the caller has one case to handle.
 */
#include "ui/receipt/receipt_logo.h"

#include <QFile>
#include <QRegularExpression>

#include "assets/asset_path.h"
#include "data/expected_failure.h"
#include "data/settings/logo_data.h"
#include "data/settings/settings_api.h"

namespace tillora {

std::optional<QImage> decodeReceiptLogo(const Json& settings)
{
    if (!settings.is_object() || !settings.contains("logo_data_base64"))
        return std::nullopt;
    const auto decoded = decodeLogoData(jsonText(settings.at("logo_data_base64")));
    // The size test must come before the lambda below, which reads the first two bytes without
    // checking.
    if (!decoded || decoded->size() < 4)
        return std::nullopt;
    const QByteArray& bytes = *decoded;
    const auto startsWith = [&bytes](unsigned char first, unsigned char second) {
        // Plain char may be signed, and then 0x89 would compare as a negative number; the casts
        // make the comparison work on byte values.
        return static_cast<unsigned char>(bytes[0]) == first && static_cast<unsigned char>(bytes[1]) == second;
    };
    // This runs before Qt sees the data, so a format Qt could decode as well, such as BMP, is
    // still refused.
    if (!startsWith(0x89, 0x50) && !startsWith(0xFF, 0xD8) && !startsWith(0x47, 0x49))
        return std::nullopt;
    QImage image;
    if (!image.loadFromData(bytes))
        return std::nullopt;
    return image;
}

QCoro::Task<std::optional<QImage>> receiptLogo(state::Ref ref)
{
    try {
        const Json settings = co_await state::awaitData(ref, appSettingsProvider);
        co_return decodeReceiptLogo(settings);
    } catch (...) {
        // No settings (offline, refused): the receipt prints the fallback
        // logo instead; only a fault of the program reaches the log.
        recordUnexpected(std::current_exception(), QStringLiteral("receipt logo"));
    }
    co_return std::nullopt;
}

QByteArray recolourLogoForPrint(const QByteArray& svg)
{
    QString text = QString::fromUtf8(svg);
    // Matches fills of three to eight hex digits, so "#fff" and "#11223344" both turn black.
    // Values without a "#", such as "none", stay as they are.
    static const QRegularExpression hexFill(QStringLiteral("fill\\s*=\\s*\"#[0-9A-Fa-f]{3,8}\""));
    static const QRegularExpression styleClass(QStringLiteral("class\\s*=\\s*\"st[0-9]+\""));
    static const QRegularExpression defs(QStringLiteral("<defs[\\s>].*?</defs>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    text.replace(hexFill, QStringLiteral("fill=\"#000000\""));
    // For example, class="st0" becomes fill="#000000", so the shape no longer depends on a style
    // rule.
    text.replace(styleClass, QStringLiteral("fill=\"#000000\""));
    const auto firstDefs = defs.match(text);
    // The match is lazy and crosses line breaks, so it ends at the first closing tag and spares
    // the drawing after it.
    if (firstDefs.hasMatch())
        text.remove(firstDefs.capturedStart(), firstDefs.capturedLength());
    return text.toUtf8();
}

std::optional<QByteArray> appLogoFallback()
{
    static bool tried = false;
    static std::optional<QByteArray> logo;
    if (tried)
        return logo;
    tried = true;
    QFile file(assetPath(QStringLiteral("logo.svg")));
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray svg = file.readAll();
        // readAll may return part of the data when reading fails, so the error state is checked as
        // well as the size.
        if (file.error() == QFileDevice::NoError && !svg.isEmpty())
            logo = recolourLogoForPrint(svg);
    }
    return logo;
}

}  // namespace tillora
