#pragma once

#include <exception>
#include <memory>
#include <stdexcept>
#include <utility>

#include "state/value_equality.h"

namespace tillora::state {

// The value of an asynchronous holder: loading, data or error. A holder that
// recomputes goes back to loading but keeps what it had, so a reader can show
// the last data while it reloads (valueOrNull) or treat it as not known
// (dataOrNull), whichever its screen needs.
//
// The data is immutable and shared: copying an AsyncValue copies a
// reference, never the rows. Two values are equal when they are of the same
// kind with equal data (compared with == where T has it, else the same data)
// and the same error, so a source that delivers the same rows again changes
// nothing.
template <class T>
class AsyncValue {
public:
    enum class Kind { Loading, Data, Error };

    static AsyncValue loading() { return AsyncValue(Kind::Loading); }
    static AsyncValue data(T value) { return data(std::make_shared<const T>(std::move(value))); }
    static AsyncValue data(std::shared_ptr<const T> value)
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
    bool hasValue() const { return value_ != nullptr; }
    bool hasError() const { return error_ != nullptr; }

    // The last data, also while reloading or after a later error.
    const T* valueOrNull() const { return value_.get(); }
    // Data only when the latest computation finished with data.
    const T* dataOrNull() const { return kind_ == Kind::Data ? value_.get() : nullptr; }
    // The last data as a shared handle, for keeping it past this value.
    const std::shared_ptr<const T>& sharedValue() const { return value_; }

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

    friend bool operator==(const AsyncValue& a, const AsyncValue& b)
    {
        if (a.kind_ != b.kind_ || a.error_ != b.error_ || !a.value_ != !b.value_)
            return false;
        if (a.value_ == b.value_)
            return true;
        if constexpr (ValueComparable<T>)
            return *a.value_ == *b.value_;
        else
            return false;
    }

private:
    explicit AsyncValue(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::shared_ptr<const T> value_;
    std::exception_ptr error_;
};

}  // namespace tillora::state
