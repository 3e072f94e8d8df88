// Build step: draws the logo into the executable's icon file.
// Usage: make_app_icon <logo.svg> <out.ico>
#include <cstdio>

#include <QSaveFile>
#include <QString>

#include "resources/app_icon.h"

// Exit code 2 means wrong arguments, 1 an unreadable logo or a failed write, so a build can stop
// on either.
int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_app_icon <logo.svg> <out.ico>\n");
        return 2;
    }
    const QString logo = QString::fromLocal8Bit(argv[1]);
    const QList<QImage> images = tillora::renderAppIcon(logo);
    if (images.isEmpty()) {
        std::fprintf(stderr, "make_app_icon: %s is not a readable SVG file\n", argv[1]);
        return 1;
    }
    QSaveFile file(QString::fromLocal8Bit(argv[2]));
    // QSaveFile replaces the target at commit, which runs after a successful write; a failure
    // leaves an earlier icon as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(tillora::icoFile(images)) < 0 || !file.commit()) {
        std::fprintf(stderr, "make_app_icon: can't write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
