#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

namespace tillora::test {

// What a power cut leaves of what was written but not yet synced.
enum class CutMode {
    // Nothing of it: every write since a file's last sync is gone, every
    // rename since its folder's last sync undone.
    dropUnsynced,
    // A random part of it: writes torn at 512-byte sectors, each sector kept
    // or lost; each rename kept or undone.
    keepSomeTorn,
};

const char* cutModeName(CutMode mode);

// The power of a simulated disk that several layers write through (SQLite's
// files, a folder's renames and small files). Each layer keeps what it has
// not synced yet; at the cut each one loses it (as the mode says), and from
// then on every disk call of every layer fails, as on an unplugged disk,
// until restore().
//
// The cut comes after a chosen number of disk operations (writes, syncs,
// truncations, renames, deletions, counted across all layers) or when the
// test calls cutNow(). One random source, seeded, decides every choice, so a
// run repeats given its seed.
class PowerCut {
public:
    class Layer {
    public:
        virtual ~Layer() = default;
        // At the cut, with the power's lock held: drop (or tear) what was not
        // synced, on the real files.
        virtual void lose(CutMode mode, std::mt19937_64& random) = 0;
        // Power back: what is on the disk now is all there is.
        virtual void forget() = 0;
    };

    PowerCut(CutMode mode, std::uint64_t seed);
    PowerCut(const PowerCut&) = delete;
    PowerCut& operator=(const PowerCut&) = delete;

    CutMode mode() const { return mode_; }
    // The seeded source, for the test's own choices too (where to cut).
    std::mt19937_64& random() { return random_; }

    // The power goes off right after `count` more disk operations; 0 cuts at once.
    void cutAfter(std::uint64_t count);
    void cutNow();
    bool isOff() const;
    // Disk operations since the last restore().
    std::uint64_t operations() const;
    // Power back on (no layer's file may be open): the layers forget, the
    // count starts again, no cut is due.
    void restore();

    // For the layers. They attach first to last in the order their losses
    // must run: a layer that writes files by name goes before one that
    // undoes renames of those names.
    void attach(Layer& layer);
    void detach(Layer& layer);
    // Every disk call holds this while it runs.
    std::unique_lock<std::recursive_mutex> hold() const { return std::unique_lock(mutex_); }
    // With the lock held: true when the call must fail.
    bool offHeld() const { return off_; }
    // With the lock held, after a disk operation: counts it and cuts when due.
    void operationDone();

private:
    void cutHeld();

    mutable std::recursive_mutex mutex_;
    CutMode mode_;
    std::mt19937_64 random_;
    std::vector<Layer*> layers_;
    std::uint64_t done_ = 0;
    std::optional<std::uint64_t> cutAt_;
    bool off_ = false;
};

}  // namespace tillora::test
