#pragma once

namespace tillora::test {

// A row that counts how often it is copied, to show where values are shared
// or moved; moving is free. Reset `copies` before the part measured.
struct CountedRow {
    static inline int copies = 0;
    long long id = 0;

    explicit CountedRow(long long i) : id(i) {}
    CountedRow(const CountedRow& other) : id(other.id) { ++copies; }
    CountedRow(CountedRow&&) noexcept = default;
    CountedRow& operator=(const CountedRow& other)
    {
        id = other.id;
        ++copies;
        return *this;
    }
    CountedRow& operator=(CountedRow&&) noexcept = default;
    bool operator==(const CountedRow&) const = default;
};

}  // namespace tillora::test
