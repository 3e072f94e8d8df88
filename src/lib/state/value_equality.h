#pragma once

#include <concepts>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tillora::state {

// Whether two values of T can be compared with ==. The standard containers
// declare == for any element type, so std::equality_comparable says yes for
// a list of rows that have none; this looks inside them.
template <class T>
struct ValueComparableTrait {
    static constexpr bool value = std::equality_comparable<T>;
};
template <class T>
inline constexpr bool valueComparable = ValueComparableTrait<T>::value;

template <class T, class A>
struct ValueComparableTrait<std::vector<T, A>> {
    static constexpr bool value = valueComparable<T>;
};
template <class T>
struct ValueComparableTrait<std::optional<T>> {
    static constexpr bool value = valueComparable<T>;
};
template <class K, class T, class C, class A>
struct ValueComparableTrait<std::map<K, T, C, A>> {
    static constexpr bool value = valueComparable<K> && valueComparable<T>;
};
template <class A, class B>
struct ValueComparableTrait<std::pair<A, B>> {
    static constexpr bool value = valueComparable<A> && valueComparable<B>;
};

template <class T>
concept ValueComparable = valueComparable<T>;

}  // namespace tillora::state
