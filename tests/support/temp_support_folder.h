#pragma once

#include <optional>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "data/support_folder.h"

namespace tillora::test {

// Points the user's data folder at a fresh temporary folder and decides the
// application-support folder there, as the application's entry does. The
// decision is forgotten again when the fixture goes.
class TempSupportFolder {
public:
    TempSupportFolder()
        : hadXdg_(qEnvironmentVariableIsSet("XDG_DATA_HOME")), previousXdg_(qgetenv("XDG_DATA_HOME"))
    {
        qputenv("XDG_DATA_HOME", root_.path().toUtf8());
        SupportRoot::resetForTesting();
    }
    ~TempSupportFolder()
    {
        SupportRoot::resetForTesting();
        platform::PathProvider::setInstance(nullptr);
        if (hadXdg_)
            qputenv("XDG_DATA_HOME", previousXdg_);
        else
            qunsetenv("XDG_DATA_HOME");
    }
    TempSupportFolder(const TempSupportFolder&) = delete;
    TempSupportFolder& operator=(const TempSupportFolder&) = delete;

    // Runs the decision; nothing when a folder was chosen.
    std::optional<SupportRootDecision> initialize() { return initializeSupportRoot(); }

    // Roaming AppData as the decision sees it.
    QString roaming() const { return root_.path(); }
    QString primary() const { return root_.path() + QStringLiteral("/com.corvath/Tillora"); }
    QString alternative() const { return root_.path() + QStringLiteral("/Corvath/Tillora"); }

    // Writes `contents` to `relative` below Roaming AppData, creating folders.
    void put(const QString& relative, const QByteArray& contents = {}) const
    {
        const QString path = root_.path() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(contents);
    }

private:
    QTemporaryDir root_;
    bool hadXdg_;
    QByteArray previousXdg_;
};

// A decided folder, ready for stores to read and write.
class DecidedSupportFolder : public TempSupportFolder {
public:
    DecidedSupportFolder() { initialize(); }

    QString filePath(const QString& name) const { return primary() + QLatin1Char('/') + name; }
    void write(const QString& name, const QByteArray& contents) const
    {
        put(QStringLiteral("com.corvath/Tillora/") + name, contents);
    }
    std::optional<QByteArray> contents(const QString& name) const
    {
        QFile file(filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }
};

}  // namespace tillora::test
