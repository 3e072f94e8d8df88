#pragma once

#include <QAbstractButton>

namespace tillora {

// A tile with an icon above a one-line label: the register's order-type
// chips and quick actions. A selected tile is filled dark with white
// content; the label is cut with an ellipsis when it does not fit.
class IconTile : public QAbstractButton {
    Q_OBJECT
public:
    IconTile(char16_t glyph, const QString& label, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    const QString& label() const { return label_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t glyph_;
    QString label_;
    bool selected_ = false;
};

}  // namespace tillora
