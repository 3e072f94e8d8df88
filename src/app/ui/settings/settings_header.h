#pragma once

#include <QWidget>

class QLabel;

namespace tillora {

// The top of the settings page: a gear in the accent colour, the title
// (brand face, 20) with the subtitle (12.5, grey) under it, then the bottom
// control (the tab bar), 14 of space and a line.
class SettingsHeader : public QWidget {
    Q_OBJECT
public:
    SettingsHeader(const QString& title, const QString& subtitle, QWidget* bottom, QWidget* parent = nullptr);

    void setTexts(const QString& title, const QString& subtitle);
    QLabel* title() const { return title_; }
    QLabel* subtitle() const { return subtitle_; }

private:
    QLabel* title_;
    QLabel* subtitle_;
};

}  // namespace tillora
