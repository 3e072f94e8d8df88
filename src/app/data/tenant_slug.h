#pragma once

#include <optional>

#include <QString>

namespace tillora {

// The restaurant code (the tenant) names the restaurant's cloud account and
// becomes the first label of its API host and part of local file names, so
// nothing may use a code that fails isValidTenantSlug.

// A typed or pasted code as the till keeps it: trimmed, lower-cased, and cut
// out of a pasted address ("https://acme.tillora.app/x" gives "acme").
QString normalizeTenantSlug(const QString& text);

// ^[a-z0-9][a-z0-9-]*$, case-sensitive.
bool isValidTenantSlug(const QString& text);

// `text` when it is a valid code, else nothing.
std::optional<QString> checkedTenantSlug(const std::optional<QString>& text);

// The restaurant API URL template of this build: "{tenant}" stands for the code.
QString tenantUrlTemplate();

// The restaurant API base URL for `code`; the empty text for a code that is
// not valid, so that no text can point the till at another host.
QString tenantUrlFor(const QString& code, const QString& urlTemplate = tenantUrlTemplate());

// The host of tenantUrlFor(code), or the whole URL when it does not parse.
QString tenantHostFor(const QString& code, const QString& urlTemplate = tenantUrlTemplate());

// True when the build points at a local cloud (a developer build).
bool isTenantUrlMisconfigured(const QString& urlTemplate = tenantUrlTemplate());

}  // namespace tillora
