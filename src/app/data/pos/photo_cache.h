#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include "data/remote/cloud_image.h"
#include "json/json.h"

namespace tillora {

// Local copies of the menu's photos in "tillora_photos", so the register
// still shows them without the link. A URL's file is never refreshed: a
// changed photo comes with a new URL.
class PhotoCache {
public:
    static constexpr auto folderName = "tillora_photos";

    // Makes sure the photo folder exists in the application-support folder
    // and holds it for the process. Catches nothing.
    QCoro::Task<> init();

    // The file for `url`; nothing before init or for an address that is not
    // http or https (a menu must never name a file on the till). Does not
    // look at the disk.
    std::optional<QString> localPathFor(const QString& url) const;

    // Every non-empty category "logo" (to any depth through "items") and
    // product "thumbnail", without duplicates, in the order first met.
    static QStringList photoUrlsFromMenu(const Json& menu);

    using Progress = std::function<void(qint64 done, qint64 total)>;

    // Downloads the missing files one at a time; a failing URL is skipped.
    // Reports (0, total) first and (i, total) after the i-th URL. Never fails.
    QCoro::Task<> warm(QStringList urls, Progress onProgress = {});

    // The held folder, or empty before init.
    static QString heldFolder();
    // Holds `folder` as the photo folder (creating it); the start-up's init
    // and tests that keep photos elsewhere use it.
    static void holdFolder(const QString& folder);
    // Back to no folder, as before init (tests that start there).
    static void releaseFolder();
};

// The file name of a photo URL: SHA-1 of the URL, then the extension of its
// path (".jpg" unless that is a dot and one to five ASCII letters or digits).
QString photoFileNameFor(const QString& url);

}  // namespace tillora
