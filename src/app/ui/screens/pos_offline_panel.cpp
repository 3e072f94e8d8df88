#include "ui/screens/pos_offline_panel.h"

#include "data/l10n/app_localizations.h"

namespace tillora {

OfflineRegister::OfflineRegister(const AppLocalizations& l10n, QWidget* parent)
    : PlainPage(l10n.t(QStringLiteral("Offline")),
                l10n.t(QStringLiteral("Connect once to sync your products, then they'll be available offline.")), parent)
{
    setObjectName(QStringLiteral("pos_offline_panel"));
}

}  // namespace tillora
