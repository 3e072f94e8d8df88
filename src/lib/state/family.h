#pragma once

#include <concepts>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "state/provider_base.h"

namespace tillora::state {

// How a family's key reads in its member's name: "itemProvider(42)".
inline std::string familyKeyText(const std::string& key)
{
    return key;
}
inline std::string familyKeyText(const QString& key)
{
    return key.toStdString();
}
template <std::integral I>
std::string familyKeyText(I key)
{
    return std::to_string(key);
}
template <class T>
std::string familyKeyText(const std::optional<T>& key)
{
    return key ? familyKeyText(*key) : std::string("none");
}

// Holders keyed by an argument: `itemProvider(42)` is the holder for id 42.
// A member is shared: every container that holds a node for it, and every
// caller holding the handle, keeps it alive, and it is released when the
// last of them lets go, so members keyed by ids that come and go do not pile
// up. While alive it is the same object for everyone, which gives it its
// identity in the containers. Arg needs operator< and a familyKeyText.
template <class Arg, class P>
class Family {
public:
    using Make = std::function<P(const Arg&)>;
    using Member = std::shared_ptr<const P>;

    explicit Family(Make make) : members_(std::make_shared<Members>()), make_(std::move(make)) {}

    Member operator()(const Arg& arg) const
    {
        std::lock_guard lock(members_->mutex);
        auto& slot = members_->byKey.try_emplace(arg).first->second;
        if (auto member = slot.lock())
            return member;
        P made = make_(arg);
        made.options_.name += "(" + familyKeyText(arg) + ")";
        std::weak_ptr<Members> members = members_;
        Member member(new P(std::move(made)), [members, arg](const P* gone) {
            delete gone;
            if (auto all = members.lock()) {
                std::lock_guard lock(all->mutex);
                if (auto found = all->byKey.find(arg); found != all->byKey.end() && found->second.expired())
                    all->byKey.erase(found);
            }
        });
        slot = member;
        return member;
    }

    // Calls `visit(key, member)` for every member alive now, in key order.
    // The members are gathered first and visited without the family's lock,
    // so a visit may make or release members (an invalidation that rebuilds).
    template <class F>
        requires std::invocable<F&, const Arg&, const Member&>
    void visit(F&& visitor) const
    {
        std::vector<std::pair<Arg, Member>> alive;
        {
            std::lock_guard lock(members_->mutex);
            for (const auto& [key, member] : members_->byKey) {
                if (auto held = member.lock())
                    alive.emplace_back(key, std::move(held));
            }
        }
        for (const auto& [key, member] : alive)
            visitor(key, member);
    }

    // How many members are alive.
    std::size_t size() const
    {
        std::lock_guard lock(members_->mutex);
        std::size_t alive = 0;
        for (const auto& [key, member] : members_->byKey)
            alive += member.expired() ? 0 : 1;
        return alive;
    }

private:
    // Shared with the members' deleters, which may run after the family
    // itself is gone (a container destroyed late at exit).
    struct Members {
        std::mutex mutex;
        std::map<Arg, std::weak_ptr<const P>> byKey;
    };

    std::shared_ptr<Members> members_;
    Make make_;
};

}  // namespace tillora::state
