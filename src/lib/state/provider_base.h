#pragma once

#include <memory>
#include <string>
#include <utility>

namespace tillora::state {

class Container;
class NodeBase;
template <class Arg, class P>
class Family;

struct ProviderOptions {
    // Shown in errors and logs.
    std::string name = "holder";
    // Disposed once nothing watches or listens to it any more.
    bool autoDispose = false;
};

struct Override;

// A holder's declaration. Declarations are plain constant objects; the
// container keys its live nodes by their address. A family's members are
// shared instead (see Family), and every node made for one keeps it alive.
class ProviderBase : public std::enable_shared_from_this<ProviderBase> {
public:
    explicit ProviderBase(ProviderOptions options) : options_(std::move(options)) {}
    virtual ~ProviderBase() = default;

    const std::string& name() const { return options_.name; }
    bool autoDispose() const { return options_.autoDispose; }

    // Makes the live node. `key` is the declaration the node is filed under,
    // which differs from `*this` when this is an override.
    virtual std::shared_ptr<NodeBase> createNode(Container& container, const ProviderBase& key) const = 0;

    // The shared owner of a family member; empty for a plain constant.
    std::shared_ptr<const ProviderBase> owner() const { return weak_from_this().lock(); }

protected:
    const ProviderOptions& options() const { return options_; }
    // An override of this holder by `replacement`.
    Override replacedBy(std::shared_ptr<const ProviderBase> replacement) const;

private:
    template <class Arg, class P>
    friend class Family;

    ProviderOptions options_;
};

// Replaces a holder inside one container: start values at bootstrap, fakes in
// tests.
struct Override {
    const ProviderBase* target = nullptr;
    std::shared_ptr<const ProviderBase> replacement;
    // Keeps a family member that is overridden alive, so its address stays its own.
    std::shared_ptr<const ProviderBase> targetOwner;
};

inline Override ProviderBase::replacedBy(std::shared_ptr<const ProviderBase> replacement) const
{
    return {this, std::move(replacement), owner()};
}

// What the container's operations accept as a holder: the declaration itself,
// or the shared handle a family gives for one of its members.
template <class X>
struct HolderOf {
    using Provider = X;
    static const X& declaration(const X& provider) { return provider; }
};
template <class P>
struct HolderOf<std::shared_ptr<const P>> {
    using Provider = P;
    static const P& declaration(const std::shared_ptr<const P>& member) { return *member; }
};

template <class X>
using ProviderOf = typename HolderOf<X>::Provider;

template <class X>
const ProviderOf<X>& declarationOf(const X& provider)
{
    return HolderOf<X>::declaration(provider);
}

}  // namespace tillora::state
