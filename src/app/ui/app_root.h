#pragma once

#include <QWidget>

namespace tillora {

// The application's root page, hosted in the runner's main window.
class AppRoot : public QWidget {
    Q_OBJECT
public:
    explicit AppRoot(QWidget* parent = nullptr);
};

}  // namespace tillora
