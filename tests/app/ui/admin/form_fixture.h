#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QVBoxLayout>

#include "app/data/sync/cloud_client_test.h"
#include "app/ui/screens/screen_fixture.h"
#include "cloud/account_endpoints.h"
#include "data/user_permissions.h"
#include "data/locale_store.h"
#include "support/run_task.h"
#include "support/screenshot.h"
#include "ui/admin/resource_catalogue.h"
#include "ui/localization.h"
#include "ui/overlay/overlay_host.h"
#include "ui/theme.h"

namespace tillora::test {

// A resource of the catalogue by its path: the menu's, categories or suppliers.
inline ResourceDefRef catalogueResource(const char* path)
{
    static const std::vector<ResourceDefRef> all = [] {
        std::vector<ResourceDefRef> list = menuResources();
        list.push_back(categoriesResource());
        list.push_back(suppliersResource());
        return list;
    }();
    for (const ResourceDefRef& r : all) {
        if (r->path == QLatin1String(path))
            return r;
    }
    throw std::logic_error("no such resource");
}

// The stand-in cloud, a signed-in container whose client talks to it, and a
// window (an overlay host over a plain page) for the back-office editors.
class FormFixture : public CloudClientTest {
protected:
    void SetUp() override
    {
        CloudClientTest::SetUp();
        applyTilloraTheme(*qApp);
        host = std::make_unique<OverlayHost>();
        auto* page = new QWidget;
        page->setProperty("tilloraRole", QStringLiteral("page"));
        page->setAttribute(Qt::WA_StyledBackground);
        pageLayout = new QVBoxLayout(page);
        pageLayout->addStretch(1);
        host->setPage(page);
        host->resize(1000, 860);
        host->show();
        QApplication::setActiveWindow(host.get());
        QApplication::processEvents();
    }
    void TearDown() override
    {
        languageBinding.reset();
        host.reset();
    }

    // Puts an editor on the page, above what is there.
    template <class W>
    W* place(W* editor)
    {
        pageLayout->insertWidget(pageLayout->count() - 1, editor);
        QApplication::processEvents();
        return editor;
    }

    // Switches the interface language as the language dialog does.
    void setLanguage(const QString& code)
    {
        if (!languageBinding)
            languageBinding = std::make_unique<state::Subscription>(bindLanguage(*container, host.get()));
        container->notifier(localeProvider)->setLanguage(code);
        QApplication::processEvents();
    }

    // The owner signs in: a super admin, who holds every right.
    void signInOwner()
    {
        container->notifier(authTokenProvider)->set(QString::fromLatin1(cloud::demo::kOwnerToken));
        QApplication::processEvents();
    }
    // The cashier's role holds exactly `keys` from now on; the rights load again.
    void grantCashier(const QStringList& keys)
    {
        Json list = Json::array();
        for (const QString& key : keys)
            list.push_back(toUtf8(key));
        cloud.state().data["roles"]["cashier"] = list;
        container->invalidate(userPermissionsProvider);
        QApplication::processEvents();
    }
    // The cashier with exactly `keys`, or with none given the owner.
    void signInWith(const std::optional<QStringList>& keys)
    {
        if (!keys) {
            signInOwner();
            return;
        }
        container->notifier(authTokenProvider)->set(QString::fromLatin1(cloud::demo::kCashierToken));
        grantCashier(*keys);
    }
    // The rights of the one signed in, once they have arrived.
    PermissionState loadedPermissions()
    {
        const state::Subscription loading = container->listen(userPermissionsProvider, [](const auto*, const auto&) {});
        EXPECT_TRUE(test::waitUntil([&] { return container->read(userPermissionsProvider).isData(); }));
        return currentPermissions(container->read(userPermissionsProvider));
    }

    // Picks item `index` of a drop-down as a user does: open it, move to the
    // item, press Enter.
    static void choose(QComboBox* combo, int index) { chooseItem(combo, index); }

    QString shoot(const QString& name)
    {
        QTest::qWait(120);
        return saveScreenshot(host.get(), name);
    }

    std::unique_ptr<OverlayHost> host;
    QVBoxLayout* pageLayout = nullptr;
    std::unique_ptr<state::Subscription> languageBinding;
};

}  // namespace tillora::test
