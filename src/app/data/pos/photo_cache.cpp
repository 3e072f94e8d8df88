/*
 * Keeps menu photos on disk so that they can be shown without a connection. A menu is searched for
 * photo addresses, and the warm-up downloads those whose file is not there yet. The file name is
 * computed from the address alone, so finding a photo later needs no index. All instances share
 * one held folder; until it is set, no address has a local path.
 */
#include "data/pos/photo_cache.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QUrl>

#include "data/support_folder.h"
#include "files/atomic_file.h"
#include "data/expected_failure.h"

namespace tillora {

namespace {

// Built at first use and shared by the whole process; an empty string means that no folder is
// held.
QString& folderHeld()
{
    static QString folder;
    return folder;
}

// Calls itself on "items", so logos are found at any depth. Each address is kept once, in the
// order first met.
void collectLogos(const Json& entries, QStringList& urls)
{
    if (!entries.is_array())
        return;
    for (const auto& entry : entries) {
        if (!entry.is_object())
            continue;
        if (auto logo = entry.find("logo"); logo != entry.end() && logo->is_string() && !logo->get<std::string>().empty()) {
            const auto url = fromUtf8(logo->get<std::string>());
            if (!urls.contains(url))
                urls.append(url);
        }
        if (auto items = entry.find("items"); items != entry.end())
            collectLogos(*items, urls);
    }
}

}  // namespace

// The same address gives the same name every time. A path ending in "pizza.PNG" keeps ".PNG"; one
// ending in "pizza.jpeg2000" has eight characters after the dot and gets ".jpg".
QString photoFileNameFor(const QString& url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString path = parsed.isValid() ? parsed.path() : url;
    // A dot and one to five ASCII letters or digits; anything else (blanks,
    // "%", a "/" further on) could name a file elsewhere, so it is ".jpg".
    QString extension = QStringLiteral(".jpg");
    const auto dot = path.lastIndexOf(QLatin1Char('.'));
    const auto length = path.size() - dot - 1;
    if (dot >= 0 && length >= 1 && length <= 5) {
        const QStringView tail = QStringView(path).mid(dot + 1);
        // isLetterOrNumber also accepts letters of other scripts, hence the separate ASCII bound.
        const bool plain = std::all_of(tail.begin(), tail.end(), [](QChar c) {
            return c.unicode() < 128 && (c.isLetterOrNumber());
        });
        if (plain)
            extension = path.mid(dot);
    }
    // The digest covers the whole address, so two that differ only in their query get separate
    // files.
    const auto digest = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex();
    return QString::fromLatin1(digest) + extension;
}

QString PhotoCache::heldFolder()
{
    return folderHeld();
}

// The folder is recorded only once it exists; on failure the one held before stays in use.
void PhotoCache::holdFolder(const QString& folder)
{
    if (!QDir().mkpath(folder))
        throw std::runtime_error("could not create the photo folder " + folder.toStdString());
    folderHeld() = folder;
}

void PhotoCache::releaseFolder()
{
    folderHeld().clear();
}

QCoro::Task<> PhotoCache::init()
{
    holdFolder(supportFolder() + QLatin1Char('/') + QLatin1String(folderName));
    co_return;
}

// A path is given whether or not the photo has been stored; the caller checks for the file.
std::optional<QString> PhotoCache::localPathFor(const QString& url) const
{
    if (folderHeld().isEmpty() || !isPhotoAddress(url))
        return std::nullopt;
    return folderHeld() + QLatin1Char('/') + photoFileNameFor(url);
}

QStringList PhotoCache::photoUrlsFromMenu(const Json& menu)
{
    QStringList urls;
    if (!menu.is_object())
        return urls;
    if (auto categories = menu.find("categories"); categories != menu.end())
        collectLogos(*categories, urls);
    if (auto products = menu.find("products"); products != menu.end() && products->is_array()) {
        for (const auto& product : *products) {
            if (!product.is_object())
                continue;
            auto thumbnail = product.find("thumbnail");
            if (thumbnail == product.end() || !thumbnail->is_string() || thumbnail->get<std::string>().empty())
                continue;
            const auto url = fromUtf8(thumbnail->get<std::string>());
            if (!urls.contains(url))
                urls.append(url);
        }
    }
    return urls;
}

// Fetches one photo at a time. Progress counts skipped and failed ones too: two addresses report
// 0, 1 and 2 of 2.
QCoro::Task<> PhotoCache::warm(QStringList urls, Progress onProgress)
{
    if (folderHeld().isEmpty()) {
        try {
            co_await init();
        } catch (...) {
            // No folder: nothing can be stored, each URL below is skipped.
            recordUnexpected(std::current_exception(), QStringLiteral("photos"));
        }
    }
    // A client of its own: none of the restaurant API's headers go with photos.
    QNetworkAccessManager network;
    const qint64 total = urls.size();
    if (onProgress)
        onProgress(0, total);
    qint64 done = 0;
    for (const auto& url : urls) {
        try {
            // A stored file is not fetched again, so a changed photo is picked up only under a new
            // address.
            if (auto path = localPathFor(url); path && !QFileInfo::exists(*path)) {
                auto fetched = fetchCloudImage(network, url);
                const auto body = co_await std::move(fetched);
                // An empty file would pass the exists check above and keep the photo from being
                // fetched again.
                if (body && !body->isEmpty())
                    writeFileAtomically(*path, *body);
            }
        } catch (...) {
            // A failed photo is tried again by the next warm-up.
            recordUnexpected(std::current_exception(), QStringLiteral("photos"));
        }
        // Outside the try, so a failure still moves the count and the last report reaches the
        // total.
        ++done;
        if (onProgress)
            onProgress(done, total);
    }
}

}  // namespace tillora
