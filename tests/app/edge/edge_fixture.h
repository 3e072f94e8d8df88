#pragma once

#include <map>
#include <optional>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTimeZone>

#include "async/manual_clock.h"
#include "data/diagnostics.h"
#include "support/temp_support_folder.h"

namespace tillora::test {

// The n-th of a run of version 4 uuids, for the orders a test makes.
inline QString orderUuid(int n)
{
    return QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0'));
}

// A folder sync for stores whose tests don't cut the power.
inline bool noFolderSync(const QString&)
{
    return true;
}

// A decided support folder with the edge's diagnostics log in it and time
// on a ManualClock, for the edge's pieces.
class EdgeFolderTest : public ::testing::Test {
protected:
    EdgeFolderTest() { Diagnostics::init(DiagnosticsRole::edge); }
    ~EdgeFolderTest() override { Diagnostics::resetForTesting(); }

    QString edgeRoot() const { return support.primary() + QStringLiteral("/edge"); }
    QString edgePath(const QString& name) const { return edgeRoot() + QLatin1Char('/') + name; }

    void writeEdgeFile(const QString& name, const QByteArray& contents) const
    {
        QDir().mkpath(edgeRoot());
        QFile file(edgePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }
    std::optional<QByteArray> edgeFile(const QString& name) const
    {
        QFile file(edgePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }
    // Every file below the edge folder, by relative path: to show that
    // nothing on disk changed.
    std::map<QString, QByteArray> edgeFiles() const
    {
        std::map<QString, QByteArray> files;
        QDirIterator it(edgeRoot(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            files[QDir(edgeRoot()).relativeFilePath(path)] = file.readAll();
        }
        return files;
    }
    // The diagnostics log so far.
    QString log() const
    {
        QFile file(support.filePath(QStringLiteral("tillora-edge-diagnostics.log")));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }
    int logCount(const QString& text) const { return static_cast<int>(log().count(text)); }

    DecidedSupportFolder support;
    ManualClock clock{QDateTime(QDate(2026, 3, 5), QTime(14, 0), Qt::UTC)};
};

}  // namespace tillora::test
