/*
 * Turns a plain function into a holder. The declaration keeps the function and its options;
 * createNode gives each node its own copy, and performBuild runs that copy with the Ref and stores
 * the result through setValue.
 */
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "state/ref.h"

namespace tillora::state {

// A holder whose value is computed synchronously from what it watches.
template <class T>
class Provider : public ProviderBase {
public:
    using Value = T;
    using Build = std::function<T(Ref&)>;

    class Node : public ValueNode<T> {
    public:
        Node(Container& container, const ProviderBase& key, Build build)
            : ValueNode<T>(container, key), build_(std::move(build))
        {
        }

    protected:
        void performBuild(Ref& ref) override { this->setValue(build_(ref)); }

    private:
        Build build_;
    };

    explicit Provider(Build build, ProviderOptions options = {})
        : ProviderBase(std::move(options)), build_(std::move(build))
    {
    }

    std::shared_ptr<NodeBase> createNode(Container& container, const ProviderBase& key) const override
    {
        return std::make_shared<Node>(container, key, build_);
    }

    Override overrideWith(Build build) const
    {
        // The replacement takes this holder's options, so an override keeps the same name and
        // auto-dispose setting.
        return replacedBy(std::make_shared<Provider>(std::move(build), options()));
    }

    Override overrideWithValue(T value) const
    {
        // Watches nothing, and returns a copy of the captured value at each build.
        return overrideWith([value = std::move(value)](Ref&) { return value; });
    }

private:
    Build build_;
};

}  // namespace tillora::state
