/*
 * Cleans and checks restaurant codes and fills them into the URL template. Typed text goes through
 * normalizeTenantSlug first and isValidTenantSlug second, since normalising alone can still leave
 * an empty or invalid code.
 */
#include "data/tenant_slug.h"

#include <QRegularExpression>
#include <QUrl>

#include "build_settings.h"

namespace tillora {

QString normalizeTenantSlug(const QString& text)
{
    // Lower-casing comes first because the scheme pattern knows only a-z.
    QString slug = text.trimmed().toLower();
    static const QRegularExpression scheme(QStringLiteral("^[a-z]+://"));
    slug.remove(scheme);
    slug = slug.section(QLatin1Char('/'), 0, 0);
    slug = slug.section(QLatin1Char('.'), 0, 0);
    return slug;
}

bool isValidTenantSlug(const QString& text)
{
    // Anchored at both ends: "$" alone would also accept a trailing line end.
    static const QRegularExpression rule(QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9][a-z0-9-]*")));
    return rule.match(text).hasMatch();
}

std::optional<QString> checkedTenantSlug(const std::optional<QString>& text)
{
    if (text && isValidTenantSlug(*text))
        return text;
    return std::nullopt;
}

QString tenantUrlTemplate()
{
    return QString::fromUtf8(build::kTenantUrlTemplate);
}

QString tenantUrlFor(const QString& code, const QString& urlTemplate)
{
    if (!isValidTenantSlug(code))
        return {};
    // Works on a copy, as replace edits in place.
    return QString(urlTemplate).replace(QStringLiteral("{tenant}"), code);
}

QString tenantHostFor(const QString& code, const QString& urlTemplate)
{
    const QString url = tenantUrlFor(code, urlTemplate);
    const QUrl parsed(url, QUrl::StrictMode);
    // An invalid code gives an empty URL, hence an empty host text.
    if (parsed.isValid() && !parsed.host().isEmpty())
        return parsed.host();
    return url;
}

bool isTenantUrlMisconfigured(const QString& urlTemplate)
{
    return urlTemplate.contains(QStringLiteral("localhost")) || urlTemplate.contains(QStringLiteral("127.0.0.1"));
}

}  // namespace tillora
