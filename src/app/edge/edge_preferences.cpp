/*
 * Reads and writes the window's language, falling back to the default when the stored value is
 * missing or unusable.
 */
#include "edge/edge_preferences.h"

#include <exception>

#include "data/diagnostics.h"
#include "edge/edge_json_file.h"
#include "edge/edge_paths.h"

namespace tillora {

EdgePreferences EdgePreferences::load()
{
    EdgePreferences preferences;
    // A missing file is silent, a broken one is noted; a folder that can't be created throws to
    // the caller.
    const auto file = EdgeJsonFile::read(EdgePaths::preferencesFile());
    if (!file.exists)
        return preferences;
    if (!file.value) {
        Diagnostics::note(QStringLiteral("edge: preferences unreadable — using defaults"));
        return preferences;
    }
    const QString language = jsonText(jsonMember(*file.value, "language"));
    // Any other value, such as "fr", leaves the default "en" standing.
    if (language == u"en" || language == u"ar")
        preferences.language = language;
    return preferences;
}

void EdgePreferences::save() const
{
    try {
        writeEdgeJsonFile(EdgePaths::preferencesFile(), Json{{"language", toUtf8(language)}});
    } catch (const std::exception&) {
        // The window keeps the language for this run either way.
        Diagnostics::note(QStringLiteral("edge: could not save preferences"));
    }
}

}  // namespace tillora
