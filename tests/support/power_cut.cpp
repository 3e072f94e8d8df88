/*
 * Counts the disk operations of every attached layer and, at the chosen one or on request, marks
 * the power off and has the layers lose their unsynced data in attach order. One lock, taken here
 * or already held by the caller, guards the count and the list.
 */
#include "support/power_cut.h"

#include <algorithm>

namespace tillora::test {

const char* cutModeName(CutMode mode)
{
    return mode == CutMode::dropUnsynced ? "dropUnsynced" : "keepSomeTorn";
}

PowerCut::PowerCut(CutMode mode, std::uint64_t seed) : mode_(mode), random_(seed) {}

void PowerCut::cutAfter(std::uint64_t count)
{
    auto lock = hold();
    if (off_)
        return;
    if (count == 0) {
        cutHeld();
        return;
    }
    // Counted from now: with 7 operations done and a count of 3, cutAt_ is 10, and the tenth
    // operation still runs before the power goes.
    cutAt_ = done_ + count;
}

void PowerCut::cutNow()
{
    auto lock = hold();
    if (!off_)
        cutHeld();
}

bool PowerCut::isOff() const
{
    auto lock = hold();
    return off_;
}

std::uint64_t PowerCut::operations() const
{
    auto lock = hold();
    return done_;
}

void PowerCut::restore()
{
    auto lock = hold();
    for (Layer* layer : layers_)
        layer->forget();
    off_ = false;
    done_ = 0;
    cutAt_.reset();
}

void PowerCut::attach(Layer& layer)
{
    auto lock = hold();
    layers_.push_back(&layer);
}

void PowerCut::detach(Layer& layer)
{
    auto lock = hold();
    layers_.erase(std::remove(layers_.begin(), layers_.end(), &layer), layers_.end());
}

void PowerCut::operationDone()
{
    ++done_;
    if (!off_ && cutAt_ && done_ >= *cutAt_)
        cutHeld();
}

void PowerCut::cutHeld()
{
    off_ = true;
    cutAt_.reset();
    for (Layer* layer : layers_)
        layer->lose(mode_, random_);
}

}  // namespace tillora::test
