/*
 * Layers the settings access so that the folder is resolved in one place. Reads, writes and
 * removals first ask path(), which turns its exceptions into an empty result, and stop there when
 * it has none. The JSON methods only convert and leave the file work to the text methods, so they
 * share their trimming and atomic replacement.
 */
#include "data/settings_file.h"

#include <QFile>

#include "data/support_folder.h"
#include "files/atomic_file.h"
#include "data/expected_failure.h"

namespace tillora {

SettingsFile::SettingsFile(QString name) : name_(std::move(name)) {}

std::optional<QString> SettingsFile::path() const
{
    try {
        return supportFilePath(name_);
    } catch (...) {
        // Blocked or undecided folder, or an unsafe name: there is no file.
        // Only the blocked folder is expected; the others are logged.
        recordUnexpected(std::current_exception(), QStringLiteral("settings-file"));
        return std::nullopt;
    }
}

std::optional<QString> SettingsFile::readText() const
{
    const auto filePath = path();
    if (!filePath)
        return std::nullopt;
    QFile file(*filePath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll()).trimmed();
    // readAll reports no failure itself; without the error() test, text cut short by a read error
    // would pass as the setting.
    if (file.error() != QFileDevice::NoError || text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<Json> SettingsFile::readJson() const
{
    const auto text = readText();
    if (!text)
        return std::nullopt;
    return parseJson(text->toUtf8());
}

bool SettingsFile::writeText(const QString& text) const
{
    const auto filePath = path();
    return filePath && writeFileAtomically(*filePath, text.toUtf8());
}

bool SettingsFile::writeJson(const Json& value) const
{
    return writeText(fromUtf8(value.dump()));
}

bool SettingsFile::remove() const
{
    const auto filePath = path();
    if (!filePath)
        return false;
    // QFile::remove fails on an absent file, so existence is tested first and a repeated removal
    // still succeeds.
    return !QFile::exists(*filePath) || QFile::remove(*filePath);
}

}  // namespace tillora
