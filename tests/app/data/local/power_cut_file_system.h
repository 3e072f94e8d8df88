#pragma once

#include <optional>
#include <vector>

#include <QFile>
#include <QFileInfo>

#include "data/local/database_file.h"
#include "support/power_cut.h"

namespace tillora::test {

// The database's file-system seam on the real disk, under a PowerCut. A
// rename or an atomic write reaches the real folder at once and can be undone
// until its folder is synced. At the cut the steps not yet durable are undone
// newest first: all of them, or in the torn mode each one with even odds (or
// as setSurvivors says, to go through every combination).
//
// Make it after the PowerCutVfs of the same power: the VFS puts file bytes
// back by name, before this layer moves names back.
class PowerCutFileSystem final : public DatabaseFileSystem, public PowerCut::Layer {
public:
    explicit PowerCutFileSystem(PowerCut& power) : power_(power) { power_.attach(*this); }
    ~PowerCutFileSystem() override { power_.detach(*this); }

    // Bit i says whether the i-th step not yet durable survives a torn cut.
    void setSurvivors(unsigned mask) { survivors_ = mask; }

    bool exists(const QString& path) const override
    {
        auto lock = power_.hold();
        return !power_.offHeld() && DatabaseFileSystem::exists(path);
    }
    bool rename(const QString& from, const QString& to) override
    {
        auto lock = power_.hold();
        if (power_.offHeld() || !DatabaseFileSystem::rename(from, to))
            return false;
        unsynced_.push_back(Step{folderOf(to), from, to, false, std::nullopt});
        power_.operationDone();
        return true;
    }
    bool makeFolder(const QString& path) override
    {
        auto lock = power_.hold();
        return !power_.offHeld() && DatabaseFileSystem::makeFolder(path);
    }
    bool syncFolder(const QString& path) override
    {
        auto lock = power_.hold();
        if (power_.offHeld())
            return false;
        const QString folder = QFileInfo(path).absoluteFilePath();
        std::erase_if(unsynced_, [&](const Step& step) { return step.folder == folder; });
        power_.operationDone();
        return true;
    }
    bool writeAtomically(const QString& path, const QByteArray& contents) override
    {
        auto lock = power_.hold();
        if (power_.offHeld())
            return false;
        Step step{folderOf(path), {}, path, true, std::nullopt};
        if (QFile old(path); old.open(QIODevice::ReadOnly))
            step.previous = old.readAll();
        if (!DatabaseFileSystem::writeAtomically(path, contents))
            return false;
        unsynced_.push_back(std::move(step));
        power_.operationDone();
        return true;
    }

    void lose(CutMode mode, std::mt19937_64& random) override
    {
        std::bernoulli_distribution coin(0.5);
        std::vector<bool> survives(unsynced_.size(), false);
        for (std::size_t i = 0; i < unsynced_.size(); ++i) {
            if (mode == CutMode::keepSomeTorn)
                survives[i] = survivors_ ? ((*survivors_ >> i) & 1u) != 0 : coin(random);
        }
        for (std::size_t i = unsynced_.size(); i-- > 0;) {
            if (!survives[i])
                undo(unsynced_[i]);
        }
        unsynced_.clear();
    }
    void forget() override { unsynced_.clear(); }

private:
    struct Step {
        QString folder;
        QString from;  // a rename's old name
        QString to;    // its new name, or the written file
        bool write;
        std::optional<QByteArray> previous;  // what a write replaced; none: the file was new
    };

    static QString folderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

    static void undo(const Step& step)
    {
        if (!step.write) {
            QFile::rename(step.to, step.from);
            return;
        }
        if (!step.previous) {
            QFile::remove(step.to);
            return;
        }
        QFile file(step.to);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(*step.previous);
    }

    PowerCut& power_;
    std::optional<unsigned> survivors_;
    std::vector<Step> unsynced_;
};

}  // namespace tillora::test
