#pragma once

#include <QWidget>

#include "data/support_root.h"

class QToolButton;

namespace tillora {

// Tells the user, in English and in Arabic at once, that the till stopped
// without touching any data because its saved-data folder may not be used,
// and lists the folders and the reason for support staff. No buttons, no
// state of its own, nothing read from the till's settings: the user closes
// the window.
class SupportRootBlockedScreen : public QWidget {
    Q_OBJECT
public:
    explicit SupportRootBlockedScreen(SupportRootDecision decision, QWidget* parent = nullptr);

    const SupportRootDecision& decision() const { return decision_; }
    // Opens or closes the support details section.
    void setDetailsExpanded(bool expanded);
    bool detailsExpanded() const;

private:
    SupportRootDecision decision_;
    QToolButton* detailsToggle_ = nullptr;
    QWidget* detailsBody_ = nullptr;
};

}  // namespace tillora
