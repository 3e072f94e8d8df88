#pragma once

#include <QWidget>

namespace tillora {

// The register's keyboard shortcut host around the selling layout. It holds
// the layout and nothing more until the register's actions and their key
// bindings are built; they attach here.
class PosShortcutHost : public QWidget {
    Q_OBJECT
public:
    explicit PosShortcutHost(QWidget* content, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }

private:
    QWidget* content_;
};

}  // namespace tillora
