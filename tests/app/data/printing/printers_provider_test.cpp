/*
 * Follows the printer list held in the state container: where it starts, how upsert and remove
 * change it, and what reaches the file. The list starts from the start-up value given as an
 * override, or empty without one. Changes go through the notifier, and the tests compare the list
 * in memory with a fresh load from the support folder. When there is nowhere to write, the change
 * still has to hold in memory.
 */
#include <gtest/gtest.h>

#include "data/printing/initial_printers_provider.h"
#include "data/printing/printer_store.h"
#include "data/printing/printers_provider.h"
#include "support/run_task.h"
#include "support/temp_support_folder.h"

using namespace tillora;

namespace {

ReceiptPrinter named(const char* id, const char* name)
{
    ReceiptPrinter printer;
    printer.id = QString::fromLatin1(id);
    printer.name = QString::fromLatin1(name);
    printer.host = QStringLiteral("10.0.0.1");
    return printer;
}

std::vector<QString> namesOf(const std::vector<ReceiptPrinter>& printers)
{
    std::vector<QString> names;
    for (const auto& printer : printers)
        names.push_back(printer.name);
    return names;
}

TEST(PrintersProviderTest, StartsFromTheStartUpListOrEmpty)
{
    state::Container empty;
    EXPECT_TRUE(empty.read(printersProvider).empty());
    // The start-up list is handed over when the container is built, so it is in place before the
    // first read of the printers.
    state::Container started(
        {initialPrintersProvider.overrideWithValue(std::vector<ReceiptPrinter>{named("a", "Desk")})});
    EXPECT_EQ(namesOf(started.read(printersProvider)), (std::vector<QString>{"Desk"}));
}

// Each change shows at once and leaves the whole resulting list in the file.
TEST(PrintersProviderTest, UpsertKeepsPlacesAppendsNewOnesAndRemoveDropsEveryMatch)
{
    test::DecidedSupportFolder folder;
    state::Container container({initialPrintersProvider.overrideWithValue(
        std::vector<ReceiptPrinter>{named("a", "Desk"), named("b", "Grill"), named("c", "Bar")})});
    auto notifier = container.notifier(printersProvider);
    // Loads through a new store each time, so it shows what is in the file and not what the
    // container holds.
    const auto stored = [&] { return namesOf(test::runTask(PrinterStore().load())); };

    // Printers are matched by id, not by name: "b" is known, so it is replaced in the middle and
    // keeps its place.
    test::runTask(notifier->upsert(named("b", "Grill 2")));
    EXPECT_EQ(namesOf(container.read(printersProvider)), (std::vector<QString>{"Desk", "Grill 2", "Bar"}));
    EXPECT_EQ(stored(), (std::vector<QString>{"Desk", "Grill 2", "Bar"}));

    // The id "d" is new, so the printer goes to the end.
    test::runTask(notifier->upsert(named("d", "Patio")));
    EXPECT_EQ(namesOf(container.read(printersProvider)), (std::vector<QString>{"Desk", "Grill 2", "Bar", "Patio"}));

    // Upserting an equal printer, even twice, neither adds a copy nor moves it.
    test::runTask(notifier->upsert(named("a", "Desk")));
    test::runTask(notifier->upsert(named("a", "Desk")));
    EXPECT_EQ(namesOf(container.read(printersProvider)), (std::vector<QString>{"Desk", "Grill 2", "Bar", "Patio"}));

    test::runTask(notifier->remove(QStringLiteral("c")));
    // An unknown id is no error and leaves the list as it was.
    test::runTask(notifier->remove(QStringLiteral("nope")));
    EXPECT_EQ(namesOf(container.read(printersProvider)), (std::vector<QString>{"Desk", "Grill 2", "Patio"}));
    EXPECT_EQ(stored(), (std::vector<QString>{"Desk", "Grill 2", "Patio"}));
}

TEST(PrintersProviderTest, AFailedSaveKeepsTheChangeInMemory)
{
    // No support folder decided: nothing can be written.
    test::TempSupportFolder undecided;
    state::Container container;
    test::runTask(container.notifier(printersProvider)->upsert(named("a", "Desk")));
    EXPECT_EQ(namesOf(container.read(printersProvider)), (std::vector<QString>{"Desk"}));
}

}  // namespace
