#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace tillora::state {

// Holders keyed by an argument: `itemProvider(42)` is one holder per id. Each
// member is made once and kept, so it has a stable identity for the
// container. Arg needs operator<.
template <class Arg, class P>
class Family {
public:
    using Make = std::function<P(const Arg&)>;

    explicit Family(Make make) : make_(std::move(make)) {}

    const P& operator()(const Arg& arg) const
    {
        auto found = members_.find(arg);
        if (found == members_.end())
            found = members_.emplace(arg, std::make_unique<P>(make_(arg))).first;
        return *found->second;
    }

private:
    Make make_;
    mutable std::map<Arg, std::unique_ptr<P>> members_;
};

}  // namespace tillora::state
