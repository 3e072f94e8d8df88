#pragma once

#include <QWidget>

class QLabel;

namespace tillora {

// A label–value row: the label in a fixed column in grey, the value as
// selectable text that reads left to right in either language.
class EdgeFact : public QWidget {
    Q_OBJECT
public:
    enum class Face { plain, monospace };
    explicit EdgeFact(const QString& objectName, Face face = Face::plain, QWidget* parent = nullptr);

    void setTexts(const QString& label, const QString& value);
    QString label() const;
    QString value() const;

private:
    QLabel* label_;
    QLabel* value_;
};

}  // namespace tillora
