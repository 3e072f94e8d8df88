#pragma once

#include <QWidget>

namespace tillora {

class OverlayHost;

// The application's root page, hosted in the runner's main window. Every
// screen is shown as the page of its overlay host, so that dialogs, sheets
// and notices are drawn inside the window; the app-wide keys refer to that
// host while the root lives.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    explicit AppRoot(QWidget* parent = nullptr);
    ~AppRoot() override;

    OverlayHost* overlays() const { return overlays_; }

private:
    OverlayHost* overlays_;
};

}  // namespace tillora
