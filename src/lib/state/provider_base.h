#pragma once

#include <memory>
#include <string>

namespace tillora::state {

class Container;
class NodeBase;

struct ProviderOptions {
    // Shown in errors and logs.
    const char* name = "holder";
    // Disposed once nothing watches or listens to it any more.
    bool autoDispose = false;
};

// A holder's declaration. Declarations are plain constant objects; the
// container keys its live nodes by their address.
class ProviderBase {
public:
    explicit ProviderBase(ProviderOptions options) : options_(options) {}
    virtual ~ProviderBase() = default;

    const char* name() const { return options_.name; }
    bool autoDispose() const { return options_.autoDispose; }

    // Makes the live node. `key` is the declaration the node is filed under,
    // which differs from `*this` when this is an override.
    virtual std::shared_ptr<NodeBase> createNode(Container& container,
                                                 const ProviderBase& key) const = 0;

private:
    ProviderOptions options_;
};

// Replaces a holder inside one container: start values at bootstrap, fakes in
// tests.
struct Override {
    const ProviderBase* target = nullptr;
    std::shared_ptr<const ProviderBase> replacement;
};

}  // namespace tillora::state
