/*
 * Builds the sync body for a branch from hand-made printers and compares it as exact text, so the
 * names, the order and the nulls of its keys are all fixed.
 */
#include <gtest/gtest.h>

#include "data/printing/printer_sync.h"

using namespace tillora;

namespace {

TEST(PrinterSyncTest, TheBodyCarriesEveryPrinterInOrderWithItsKeysInOrder)
{
    ReceiptPrinter desk;
    desk.id = QStringLiteral("desk-1");
    desk.name = QStringLiteral("الاستقبال");
    desk.host = QStringLiteral("10.0.0.5");
    desk.backOffice = BackOfficeLink{.id = 1};
    ReceiptPrinter laser;
    laser.id = QStringLiteral("bo-2");
    laser.name = QStringLiteral("Office");
    laser.role = PrinterRole::kitchen;
    laser.connection = PrinterConnection::system;
    laser.printerUrl = QStringLiteral("office-laser");
    laser.printerName = QStringLiteral("Office laser");
    laser.kitchenId = QStringLiteral("3");
    laser.categoryIds = {4, 5};
    laser.widthDots = 384;
    laser.active = false;

    // The back office link, the kitchen, the categories and the system printer's URL and name are
    // set above but do not appear in the body. A system printer still carries the default port
    // 9100, next to a null host.
    EXPECT_EQ(printerSyncBody(4, {desk, laser}).dump(),
              R"({"branch_id":4,"printers":[)"
              R"({"device_id":"desk-1","name":"الاستقبال","connection":"network","host":"10.0.0.5","port":9100,"width_dots":576,"role":"cashier","active":true},)"
              R"({"device_id":"bo-2","name":"Office","connection":"system","host":null,"port":9100,"width_dots":384,"role":"kitchen","active":false}]})");
    // Without printers the key stays, with an empty array and not null.
    EXPECT_EQ(printerSyncBody(7, {}).dump(), R"({"branch_id":7,"printers":[]})");
}

}  // namespace
