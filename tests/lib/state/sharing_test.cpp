#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "state/state.h"
#include "support/counted_row.h"

using namespace tillora::state;

namespace {

using tillora::test::CountedRow;
using Rows = std::vector<CountedRow>;

Rows makeRows(int count, int first = 0)
{
    Rows rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i)
        rows.emplace_back(first + i);
    return rows;
}

std::function<void(Rows)> pushRows;
const StreamProvider<Rows> rowsProvider(
    [](Ref& ref, StreamSink<Rows> sink) {
        pushRows = [sink](Rows rows) { sink.add(std::move(rows)); };
        ref.onDispose([] { pushRows = nullptr; });
    },
    {.name = "rows"});

int countBuilds = 0;
const Provider<std::size_t> countProvider(
    [](Ref& ref) {
        ++countBuilds;
        const auto* rows = ref.watch(rowsProvider).valueOrNull();
        return rows ? rows->size() : 0;
    },
    {.name = "count"});

TEST(SharedValues, ReadersAndWatchersShareOneCopyOfTheRows)
{
    CountedRow::copies = 0;
    countBuilds = 0;
    Container container;
    std::vector<const Rows*> heard;
    std::vector<Subscription> listeners;
    for (int i = 0; i < 3; ++i) {
        listeners.push_back(container.listen(rowsProvider, [&](auto&, const AsyncValue<Rows>& next) {
            if (const Rows* rows = next.valueOrNull())
                heard.push_back(rows);
        }));
    }
    auto watcher = container.listen(countProvider, [](auto&, auto&) {});

    for (int refresh = 0; refresh < 10; ++refresh) {
        pushRows(makeRows(10'000, refresh));
        const Rows& read = container.read(rowsProvider).requireValue();
        EXPECT_EQ(&read, &container.read(rowsProvider).requireValue()) << "every read is the same value";
        EXPECT_EQ(&read, heard.back()) << "listeners get the holder's own value";
        EXPECT_EQ(container.read(countProvider), 10'000u);
    }
    EXPECT_EQ(heard.size(), 30u);
    EXPECT_EQ(countBuilds, 11);
    EXPECT_EQ(CountedRow::copies, 0) << "from the sink to every reader, no row is copied";
}

TEST(SharedValues, TheSameRowsAgainTellNobody)
{
    countBuilds = 0;
    Container container;
    int heard = 0;
    auto listener = container.listen(rowsProvider, [&](auto&, auto&) { ++heard; });
    auto watcher = container.listen(countProvider, [](auto&, auto&) {});
    pushRows(makeRows(3));
    pushRows(makeRows(3));
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(countBuilds, 2) << "loading, then the rows once";
    pushRows(makeRows(3, 1));
    EXPECT_EQ(heard, 2);
}

// Rows without == are told apart by identity only.
struct Opaque {
    int id = 0;
};
static_assert(!valueComparable<std::vector<Opaque>>);
static_assert(valueComparable<std::vector<CountedRow>>);

TEST(SharedValues, AsyncValueEquality)
{
    const auto failure = std::make_exception_ptr(std::runtime_error("offline"));
    const auto data = AsyncValue<int>::data(1);
    const auto opaque = AsyncValue<Opaque>::data(Opaque{1});
    struct Case {
        const char* name;
        bool equal;
        bool expected;
    };
    const Case cases[] = {
        {"loading and loading", AsyncValue<int>::loading() == AsyncValue<int>::loading(), true},
        {"equal data", data == AsyncValue<int>::data(1), true},
        {"different data", data == AsyncValue<int>::data(2), false},
        {"data and the same data reloading", data == data.reloading(), false},
        {"reloading the same data", data.reloading() == AsyncValue<int>::data(1).reloading(), true},
        {"loading and reloading", AsyncValue<int>::loading() == data.reloading(), false},
        {"the same error", AsyncValue<int>::error(failure) == AsyncValue<int>::error(failure), true},
        {"another error", AsyncValue<int>::error(failure)
                              == AsyncValue<int>::error(std::make_exception_ptr(std::runtime_error("offline"))),
         false},
        {"an error keeping the data", AsyncValue<int>::error(failure).withPreviousValue(data)
                                          == AsyncValue<int>::error(failure),
         false},
        {"data without == and itself", opaque == opaque, true},
        {"data without == and a copy", opaque == AsyncValue<Opaque>::data(Opaque{1}), false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(test.equal, test.expected) << test.name;
}

TEST(SharedValues, CopiesOfAnAsyncValueShareItsData)
{
    CountedRow::copies = 0;
    const auto value = AsyncValue<Rows>::data(makeRows(100));
    const auto copy = value;
    const auto reloading = value.reloading();
    EXPECT_EQ(copy.valueOrNull(), value.valueOrNull());
    EXPECT_EQ(reloading.valueOrNull(), value.valueOrNull());
    EXPECT_EQ(CountedRow::copies, 0);
}

}  // namespace
