#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <utility>

namespace tillora::state {

// The value of an asynchronous holder: loading, data or error. A holder that
// recomputes goes back to loading but keeps what it had, so a reader can show
// the last data while it reloads (valueOrNull) or treat it as not known
// (dataOrNull), whichever its screen needs.
template <class T>
class AsyncValue {
public:
    enum class Kind { Loading, Data, Error };

    static AsyncValue loading() { return AsyncValue(Kind::Loading); }
    static AsyncValue data(T value)
    {
        AsyncValue v(Kind::Data);
        v.value_ = std::move(value);
        return v;
    }
    static AsyncValue error(std::exception_ptr error)
    {
        AsyncValue v(Kind::Error);
        v.error_ = std::move(error);
        return v;
    }

    // Loading again, keeping the last data or error as "previous".
    AsyncValue reloading() const
    {
        AsyncValue v = *this;
        v.kind_ = Kind::Loading;
        return v;
    }

    // An error that still remembers the data it had before.
    AsyncValue withPreviousValue(const AsyncValue& previous) const
    {
        AsyncValue v = *this;
        if (!v.value_ && previous.value_)
            v.value_ = previous.value_;
        return v;
    }

    Kind kind() const { return kind_; }
    bool isLoading() const { return kind_ == Kind::Loading; }
    bool isReloading() const { return kind_ == Kind::Loading && (value_ || error_); }
    bool isData() const { return kind_ == Kind::Data; }
    bool isError() const { return kind_ == Kind::Error; }
    bool hasValue() const { return value_.has_value(); }
    bool hasError() const { return error_ != nullptr; }

    // The last data, also while reloading or after a later error.
    const T* valueOrNull() const { return value_ ? &*value_ : nullptr; }
    // Data only when the latest computation finished with data.
    const T* dataOrNull() const { return kind_ == Kind::Data ? &*value_ : nullptr; }

    // The data; rethrows the error; throws when still loading without data.
    const T& requireValue() const
    {
        if (kind_ == Kind::Error)
            std::rethrow_exception(error_);
        if (!value_)
            throw std::logic_error("AsyncValue has no value yet");
        return *value_;
    }

    std::exception_ptr error() const { return error_; }

private:
    explicit AsyncValue(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::optional<T> value_;
    std::exception_ptr error_;
};

}  // namespace tillora::state
