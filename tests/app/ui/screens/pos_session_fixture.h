#pragma once

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/ui/pos/register_screen_fixture.h"
#include "app/ui/screens/screen_fixture.h"
#include "cloud/register_endpoints.h"
#include "data/user_permissions.h"
#include "ui/screens/pos_session_open_form.h"
#include "ui/screens/pos_session_screen.h"
#include "ui/widgets/pos_session_gate.h"

namespace tillora::test {

// The register page inside the cash-session gate, as the shell hosts it,
// against the stand-in: branch 1's register has a session open, branch 2's
// (Harbour Bar, register 2) none. The cashier may open and close sessions
// unless a test says otherwise.
class SessionScreenTest : public RegisterScreenTest {
protected:
    void SetUp() override
    {
        RegisterScreenTest::SetUp();
        grant({QStringLiteral("admin.pos.index"), QStringLiteral("admin.pos_sessions.open"),
               QStringLiteral("admin.pos_sessions.close")});
    }

    // The cashier's role holds exactly `keys` from now on.
    void grant(const QStringList& keys)
    {
        Json list = Json::array();
        for (const QString& key : keys)
            list.push_back(toUtf8(key));
        cloud.state().data["roles"]["cashier"] = list;
        container->invalidate(userPermissionsProvider);
    }

    // The gate around the register of `branch`, once the register and the
    // cashier's rights have loaded.
    PosSessionGate* openGate(qint64 branch)
    {
        const state::Subscription rights = container->listen(userPermissionsProvider, [](const auto*, const auto&) {});
        EXPECT_TRUE(waitUntil([&] { return container->read(userPermissionsProvider).isData(); }));
        container->notifier(selectedBranchProvider)->select(branch);
        screen = new PosScreen(*container);
        gate = new PosSessionGate(*container, screen);
        host->setPage(gate);
        host->show();
        QApplication::setActiveWindow(host.get());
        EXPECT_TRUE(waitUntil([&] { return screen->view() != PosScreen::View::loading; }));
        QApplication::processEvents();
        return gate;
    }
    OpenSessionForm* form() const { return gate->closedScreen() ? gate->closedScreen()->form() : nullptr; }
    // Waits for the form's registers and carried cash to arrive.
    void formReady()
    {
        EXPECT_TRUE(waitUntil([&] { return form() && form()->openButton()->isEnabled(); }));
        QApplication::processEvents();
    }
    static void typeInto(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        typeText(field, text);
        QApplication::processEvents();
    }
    // The bodies the stand-in took for `method` `path`, oldest first.
    QList<Json> bodies(const QString& method, const QString& path) const
    {
        QList<Json> found;
        for (const auto& request : cloud.requestsTo(method, QStringLiteral("/api/v1/") + path))
            found << request.json().value_or(Json());
        return found;
    }
    // Closes the seeded session of branch 1's register in the stand-in.
    void closeSeededSession()
    {
        for (Json& session : cloud::register_state::sessions(cloud.state()))
            session["status"] = "closed";
    }

    PosSessionGate* gate = nullptr;
};

}  // namespace tillora::test
