/*
 * Checks how the selected branch id is kept, both on disk and in state. The first test passes file
 * contents through load() and expects a whole decimal number or nothing. The second drives
 * select() and clear() through the provider and compares the state with the file they leave
 * behind.
 */
#include <gtest/gtest.h>

#include "data/branch_store.h"
#include "support/temp_support_folder.h"

using namespace tillora;
using tillora::test::DecidedSupportFolder;

TEST(BranchStoreTest, ReadsADecimalBranchId)
{
    DecidedSupportFolder folder;
    EXPECT_EQ(BranchStore::load(), std::nullopt) << "no file";
    // Blank space around a number is dropped, but other leftover text voids it: "1 2" gives
    // nothing rather than 1 or 12. The twenty nines exceed the qint64 maximum of about 9.2 times
    // 10^18 and give nothing too.
    const std::pair<const char*, std::optional<qint64>> cases[] = {
        {"12", 12},          {"12\n", 12},       {" 7 ", 7},         {"-3", -3},
        {"12a", std::nullopt}, {"", std::nullopt}, {"  ", std::nullopt}, {"0x1f", std::nullopt},
        {"1e3", std::nullopt}, {"1 2", std::nullopt}, {"99999999999999999999", std::nullopt},
    };
    for (const auto& [contents, expected] : cases) {
        folder.write("tillora_branch", contents);
        EXPECT_EQ(BranchStore::load(), expected) << contents;
    }
}

TEST(SelectedBranchNotifierTest, SelectSavesAndClearDeletes)
{
    DecidedSupportFolder folder;
    state::Container container({initialSelectedBranchProvider.overrideWithValue(std::optional<qint64>(4))});
    EXPECT_EQ(container.read(selectedBranchProvider), 4);

    container.notifier(selectedBranchProvider)->select(12);
    EXPECT_EQ(container.read(selectedBranchProvider), 12);
    EXPECT_EQ(folder.contents("tillora_branch"), QByteArray("12"));
    EXPECT_EQ(BranchStore::load(), 12);

    container.notifier(selectedBranchProvider)->clear();
    EXPECT_EQ(container.read(selectedBranchProvider), std::nullopt);
    EXPECT_EQ(folder.contents("tillora_branch"), std::nullopt);
    container.notifier(selectedBranchProvider)->clear();  // already gone: no error
    EXPECT_EQ(container.read(selectedBranchProvider), std::nullopt);
}
