#pragma once

#include "ui/widgets/plain_page.h"

namespace tillora {

class AppLocalizations;

// The register while offline with no cached register configuration. Until
// the simple offline panel (local products, a cart of its own, its total)
// is built, this page only says the till is offline and what to do.
class OfflineRegister : public PlainPage {
    Q_OBJECT
public:
    explicit OfflineRegister(const AppLocalizations& l10n, QWidget* parent = nullptr);
};

}  // namespace tillora
