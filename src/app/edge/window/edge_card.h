#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace tillora {

// A card of the edge window: a bold title, an optional control at the
// title's end, and its content below.
class EdgeCard : public QFrame {
    Q_OBJECT
public:
    explicit EdgeCard(const QString& objectName, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    // Placed at the title's end (reading order); the card owns it.
    void setTrailing(QWidget* control);
    QVBoxLayout* content() const { return content_; }

private:
    QLabel* title_;
    QHBoxLayout* head_;
    QVBoxLayout* content_;
};

}  // namespace tillora
