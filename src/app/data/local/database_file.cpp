#include "data/local/database_file.h"

#include <array>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "data/tenant_slug.h"
#include "files/atomic_file.h"
#include "folder_sync.h"

namespace tillora {

namespace {

const QString legacyFileName = QStringLiteral("tillora.sqlite");
// In the order they move.
constexpr std::array<const char*, 2> companionSuffixes{"-wal", "-shm"};

struct Move {
    QString from;
    QString to;
};

// A rename is on the disk only once its folder is. Each one is made durable
// before the next, so a power cut keeps a prefix of them: never the log's
// rename without the main file's, which would leave the old main file to be
// opened without its log. A folder the system won't sync leaves the renames
// as durable as it makes them by itself.
bool renameDurably(const QString& folder, const QString& from, const QString& to, DatabaseFileSystem& files)
{
    if (!files.rename(from, to))
        return false;
    files.syncFolder(folder);
    return true;
}

// A crash between the renames of an earlier run left the main file moved
// and a companion behind. Opening the main file without its log would lose
// the transactions in it, so the companion follows first.
void finishInterruptedMove(const QString& folder, const QString& legacy, const QString& target,
                           DatabaseFileSystem& files)
{
    if (!files.exists(target) || files.exists(legacy))
        return;
    for (const char* suffix : companionSuffixes) {
        const QString from = legacy + QLatin1String(suffix);
        const QString to = target + QLatin1String(suffix);
        if (!files.exists(from) || files.exists(to))
            continue;
        if (!renameDurably(folder, from, to, files))
            throw DatabaseFileError(
                QStringLiteral("%1 was moved but %2 could not follow it").arg(legacy, from));
    }
}

}  // namespace

bool DatabaseFileSystem::exists(const QString& path) const
{
    return QFileInfo::exists(path);
}

bool DatabaseFileSystem::rename(const QString& from, const QString& to)
{
    return QFile::rename(from, to);
}

bool DatabaseFileSystem::makeFolder(const QString& path)
{
    return QDir().mkpath(path);
}

bool DatabaseFileSystem::syncFolder(const QString& path)
{
    return platform::syncFolder(path);
}

bool DatabaseFileSystem::writeAtomically(const QString& path, const QByteArray& contents)
{
    return writeFileAtomically(path, contents);
}

QString databaseFileNameFor(const std::optional<QString>& code)
{
    if (!code || code->isEmpty())
        return legacyFileName;
    if (!isValidTenantSlug(*code))
        throw std::invalid_argument("not a restaurant code: " + code->toStdString());
    return QStringLiteral("tillora_") + *code + QStringLiteral(".sqlite");
}

QString chooseDatabaseFile(const QString& folder, const std::optional<QString>& code, DatabaseFileSystem& files)
{
    if (!files.makeFolder(folder))
        throw DatabaseFileError(QStringLiteral("the folder %1 could not be created").arg(folder));
    const QString legacy = folder + u'/' + legacyFileName;
    const QString fileName = databaseFileNameFor(code);
    if (fileName == legacyFileName)
        return legacy;
    const QString target = folder + u'/' + fileName;

    finishInterruptedMove(folder, legacy, target, files);
    if (files.exists(target) || !files.exists(legacy))
        return target;
    // A log with no main file under the new name would be read into the moved
    // file; keep the old one in use instead.
    for (const char* suffix : companionSuffixes) {
        if (files.exists(target + QLatin1String(suffix)))
            return legacy;
    }

    std::vector<Move> moves{{legacy, target}};
    for (const char* suffix : companionSuffixes)
        moves.push_back({legacy + QLatin1String(suffix), target + QLatin1String(suffix)});

    std::vector<const Move*> done;
    for (std::size_t i = 0; i < moves.size(); ++i) {
        const Move& move = moves[i];
        if (i > 0 && !files.exists(move.from))
            continue;
        if (renameDurably(folder, move.from, move.to, files)) {
            done.push_back(&move);
            continue;
        }
        // Put back what moved, newest first, so the old file opens whole.
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            if (!renameDurably(folder, (*it)->to, (*it)->from, files))
                throw DatabaseFileError(
                    QStringLiteral("moving %1 to %2 stopped half-way and could not be undone").arg(legacy, target));
        }
        return legacy;
    }
    return target;
}

}  // namespace tillora
