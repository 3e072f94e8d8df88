#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace tillora {

class SettingsFieldLabel;

// One setting's frame: its label on top, 6 below the editor, 6 below that
// the help text (12, grey) when there is one.
class SettingsField : public QWidget {
    Q_OBJECT
public:
    SettingsField(const QString& label, const QString& help, QWidget* editor, QWidget* parent = nullptr);

    SettingsFieldLabel* label() const { return label_; }
    QWidget* editor() const { return editor_; }
    // Null when no help text was given.
    QLabel* help() const { return help_; }

private:
    SettingsFieldLabel* label_;
    QWidget* editor_;
    QLabel* help_ = nullptr;
};

// A help text under a setting: 12, grey, wrapped.
QLabel* makeSettingsHelp(const QString& text, QWidget* parent = nullptr);

}  // namespace tillora
