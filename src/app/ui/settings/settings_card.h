#pragma once

#include <optional>

#include <QFrame>

class QLabel;
class QVBoxLayout;

namespace tillora {

// A titled white box of settings: the icon (18, accent) when given, the
// title (brand face, 16) with the subtitle under it (12.5, grey; left out
// when empty), a line, then the children one under another, 16 apart.
class SettingsCard : public QFrame {
    Q_OBJECT
public:
    SettingsCard(const QString& title, const QString& subtitle, std::optional<char16_t> glyph = std::nullopt,
        QWidget* parent = nullptr);

    void addChild(QWidget* child);

    QLabel* title() const { return title_; }
    QLabel* subtitle() const { return subtitle_; }
    QVBoxLayout* children() const { return children_; }

private:
    QLabel* title_;
    QLabel* subtitle_;
    QVBoxLayout* children_;
};

}  // namespace tillora
