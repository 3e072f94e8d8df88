#pragma once

#include <QObject>
#include <QPointer>

namespace tillora {

// A process-wide handle on the one live instance of some service that an
// object provides (the root notice area, the root overlay host), for code
// that has no reference of its own to it. It refers to nothing until the
// provider binds it, and to nothing again once the owning object is gone.
template <class T>
class GlobalKey {
public:
    // `owner` is the QObject whose life bounds `state`; usually the same object.
    void bind(QObject* owner, T* state)
    {
        owner_ = owner;
        state_ = state;
    }
    // Clears the key, but only if `owner` is the one bound.
    void unbind(QObject* owner)
    {
        if (owner_ == owner) {
            owner_ = nullptr;
            state_ = nullptr;
        }
    }
    T* currentState() const { return owner_ ? state_ : nullptr; }

private:
    QPointer<QObject> owner_;
    T* state_ = nullptr;
};

}  // namespace tillora
