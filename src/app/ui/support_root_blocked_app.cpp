/*
 * A window of its own that applies the theme and language itself and holds nothing but the screen
 * given the decision.
 */
#include "ui/support_root_blocked_app.h"

#include <QApplication>
#include <QVBoxLayout>

#include "ui/localization.h"
#include "ui/screens/support_root_blocked_screen.h"
#include "ui/theme.h"

namespace tillora {

SupportRootBlockedApp::SupportRootBlockedApp(SupportRootDecision decision, QWidget* parent)
    : QWidget(parent), screen_(new SupportRootBlockedScreen(std::move(decision)))
{
    setObjectName(QStringLiteral("support_root_blocked_app"));
    setWindowTitle(QStringLiteral("Tillora"));
    // The cast gives null when no QApplication is running, and the theme is then left out.
    if (auto* application = qobject_cast<QApplication*>(QCoreApplication::instance()))
        applyTilloraTheme(*application);
    // Fixed to US English, whatever language the system uses.
    applyLanguage(this, QLocale(QLocale::English, QLocale::UnitedStates));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen_);
}

}  // namespace tillora
