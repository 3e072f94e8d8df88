/*
 * Picks a logo from the settings and shows it, with the built-in symbol as the fallback. The
 * choice is a separate function that needs no widget; showFor then tries to load the chosen bytes
 * and records in builtIn_ which of the two ended up on screen.
 */
#include "ui/widgets/tenant_logo.h"

#include <QUrl>

#include "data/settings/logo_data.h"

namespace tillora {

namespace {

// Gives an empty string for a non-object, a missing key or a value that isn't text.
QString textMember(const Json& settings, const char* key)
{
    if (!settings.is_object())
        return {};
    const auto it = settings.find(key);
    if (it == settings.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

const QString kSymbol = QStringLiteral("tillora-symbol.svg");

}  // namespace

TenantLogoChoice chooseTenantLogo(const Json* settings)
{
    if (!settings)
        return {};
    // Only the path is compared, so host and query don't matter.
    const QString path = QUrl(textMember(*settings, "logo")).path();
    if (path == QLatin1String("/logo.svg") || path == QLatin1String("logo.svg"))
        return {};
    const QString given = textMember(*settings, "logo_data_base64");
    const auto decoded = decodeLogoData(given);
    if (!decoded || decoded->isEmpty())
        return {};
    const bool vector = given.startsWith(QLatin1String("data:image/svg"));
    return {vector ? TenantLogoChoice::Kind::svg : TenantLogoChoice::Kind::raster, *decoded};
}

TenantLogo::TenantLogo(QWidget* parent) : SvgImage(72, parent)
{
    setObjectName(QStringLiteral("login_tenant_logo"));
    showAsset(kSymbol);
}

void TenantLogo::showFor(const Json* settings)
{
    const TenantLogoChoice choice = chooseTenantLogo(settings);
    // Stays false both for the built-in choice and for bytes that fail to load.
    bool shown = false;
    if (choice.kind == TenantLogoChoice::Kind::svg)
        shown = showSvg(choice.bytes);
    else if (choice.kind == TenantLogoChoice::Kind::raster)
        shown = showRaster(choice.bytes);
    builtIn_ = !shown;
    if (!shown)
        showAsset(kSymbol);
}

}  // namespace tillora
