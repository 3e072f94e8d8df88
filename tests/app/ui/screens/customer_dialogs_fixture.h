#pragma once

#include <memory>
#include <optional>

#include <QLineEdit>
#include <QTest>

#include "app/ui/pos/register_screen_fixture.h"
#include "async/detached_task.h"
#include "cloud/sync_endpoints.h"
#include "data/pos/known_customers.h"
#include "data/repositories/customer_repository.h"
#include "data/repositories/repository_providers.h"
#include "data/sync/manual_offline.h"
#include "data/sync/sync_controller.h"
#include "ui/screens/add_customer_dialog.h"
#include "ui/screens/country_picker_dialog.h"
#include "ui/screens/customer_picker_dialog.h"
#include "ui/screens/customer_tile.h"

namespace tillora::test {

// What an opened picker answered, once it has.
struct PickerAnswer {
    bool done = false;
    std::optional<Json> value;
};

// The register against the stand-in's demo restaurant (branch 1) on a real
// database file, its screen in a window, and the customer dialogs over it.
// The register's list holds "Walk-in Guest" (1) and "Rana Haddad" (2,
// 0790000001); the restaurant's records add more (see resource_seeds.cpp).
class CustomerDialogsTest : public RegisterScreenTest {
protected:
    static QCoro::Task<> keepAnswer(std::shared_ptr<PickerAnswer> out, QCoro::Task<std::optional<Json>> picking)
    {
        out->value = co_await std::move(picking);
        out->done = true;
    }
    // Opens the picker as the register does, over its screen.
    CustomerPickerDialog* openPicker(bool requireCustomer = false, QString countryCode = QStringLiteral("JO"))
    {
        answer = std::make_shared<PickerAnswer>();
        QWidget* context = host->page();
        runDetached(keepAnswer(answer, showCustomerPicker(*container, context, countryCode, requireCustomer)),
                    QStringLiteral("test picker"));
        QApplication::processEvents();
        return picker();
    }
    CustomerPickerDialog* picker() const
    {
        for (OverlayPanel* panel : host->openPanels()) {
            if (auto* found = qobject_cast<CustomerPickerDialog*>(panel); found && !found->isFinished())
                return found;
        }
        return nullptr;
    }
    AddCustomerDialog* addDialog() const { return qobject_cast<AddCustomerDialog*>(host->topPanel()); }
    CountryPickerDialog* countryPicker() const { return qobject_cast<CountryPickerDialog*>(host->topPanel()); }
    // Waits for the picker's answer; the ended dialogs are gone after it.
    bool answered()
    {
        const bool done = waitUntil([&] { return answer && answer->done; });
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        return done;
    }

    // The names the picker lists now, in order.
    QStringList listed() const
    {
        QStringList names;
        if (CustomerPickerDialog* shown = picker()) {
            for (CustomerTile* row : shown->rows())
                names << row->title();
        }
        return names;
    }
    // The language changed, and the register rebuilt for it.
    void setLanguage(const QString& code)
    {
        RegisterScreenTest::setLanguage(code);
        (void)container->read(posControllerProvider);
        EXPECT_TRUE(waitUntil([&] { return !container->read(posControllerProvider).isLoading(); }));
        QApplication::processEvents();
    }
    // Types as a keyboard would, one key a character (Arabic digits too).
    static void typeKeys(QWidget* widget, const QString& text)
    {
        for (const QChar c : text) {
            if (c.unicode() < 0x80)
                QTest::keyClick(widget, char(c.unicode()));
            else
                QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
        QApplication::processEvents();
    }
    void typeInto(QWidget* field, const QString& text)
    {
        field->setFocus();
        typeKeys(field, text);
    }
    // A customer made on this till, not yet pushed.
    CustomerRow storeLocalCustomer(const QString& name, const QString& phone)
    {
        return runTask(container->read(customerRepositoryProvider)
                           ->create(name, phone, QStringLiteral("JO"), QStringLiteral("Souq 4")));
    }
    // Working offline: the register built again from what the online run cached.
    void goOffline()
    {
        if (!container->read(manualOfflineProvider))
            container->notifier(manualOfflineProvider)->toggle();
        container->invalidate(posControllerProvider);
        (void)container->read(posControllerProvider);
        ASSERT_TRUE(waitUntil([&] {
            const auto& value = container->read(posControllerProvider);
            return !value.isLoading() && value.valueOrNull() && value.valueOrNull()->offline;
        }));
        QApplication::processEvents();
    }
    void goOnline()
    {
        if (container->read(manualOfflineProvider))
            container->notifier(manualOfflineProvider)->toggle();
        container->invalidate(posControllerProvider);
        (void)container->read(posControllerProvider);
        ASSERT_TRUE(waitUntil([&] {
            const auto& value = container->read(posControllerProvider);
            return !value.isLoading() && value.valueOrNull() && !value.valueOrNull()->offline;
        }));
        QApplication::processEvents();
    }
    QList<cloud::CloudRequest> cartCustomerCalls(const QString& method)
    {
        QList<cloud::CloudRequest> calls;
        for (const cloud::CloudRequest& request : cloud.requests()) {
            if (request.method == method && request.path.contains(QLatin1String("/cart/")) &&
                request.path.contains(QLatin1String("/customers")))
                calls << request;
        }
        return calls;
    }
    // A customer record of the restaurant in the stand-in (not in the register's list).
    void seedRecord(Json record) { cloud::sync_state::customers(cloud.state()).push_back(std::move(record)); }

    std::shared_ptr<PickerAnswer> answer;
};

}  // namespace tillora::test
