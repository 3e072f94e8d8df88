#pragma once

#include <QLabel>

namespace tillora {

// The caption above a setting's editor: brand face, 12.5, medium, dark.
class SettingsFieldLabel : public QLabel {
    Q_OBJECT
public:
    explicit SettingsFieldLabel(const QString& text, QWidget* parent = nullptr);
};

}  // namespace tillora
