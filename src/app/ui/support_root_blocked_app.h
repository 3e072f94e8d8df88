#pragma once

#include <QWidget>

#include "data/support_root.h"

namespace tillora {

class SupportRootBlockedScreen;

// The whole application when the saved-data folder may not be used: the
// theme, English (United States) and the blocked screen, and nothing else —
// no state holders, no navigation, no log, nothing read or written.
class SupportRootBlockedApp : public QWidget {
    Q_OBJECT
public:
    explicit SupportRootBlockedApp(SupportRootDecision decision, QWidget* parent = nullptr);

    SupportRootBlockedScreen* screen() const { return screen_; }

private:
    SupportRootBlockedScreen* screen_;
};

}  // namespace tillora
