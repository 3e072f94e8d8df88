#pragma once

#include <QString>

namespace tillora {

// The theme's two families by the names screens use.
inline constexpr const char* kBrandFamily = "ReadexPro";
inline constexpr const char* kTextFamily = "IBMPlexSansArabic";

// Registers the shipped font files with the application; safe to call again.
// False when a file is missing or unreadable (the system's fonts stand in).
bool loadThemeFonts();

// The family the font system knows for a theme family name ("ReadexPro" →
// "Readex Pro"); the one place where the two names meet. Other names come
// back unchanged.
QString themeFontFamily(const QString& themeName);

}  // namespace tillora
