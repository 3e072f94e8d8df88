#pragma once

#include <QString>

namespace tillora {

// The edge window's language, kept in preferences.json as {"language"}.
struct EdgePreferences {
    // "en" or "ar".
    QString language = QStringLiteral("en");

    // English for a missing file or any language but "en" and "ar"; an
    // unreadable file is noted.
    static EdgePreferences load();
    // Writes the file whole; a failure is only noted.
    void save() const;

    friend bool operator==(const EdgePreferences&, const EdgePreferences&) = default;
};

}  // namespace tillora
