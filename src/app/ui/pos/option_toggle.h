#pragma once

#include <QAbstractButton>

namespace tillora {

// A choice between two ways of the options column ("Discount", "Voucher"):
// selected, an accent border and a filled check; else a grey border and an
// empty circle.
class OptionToggle : public QAbstractButton {
    Q_OBJECT
public:
    OptionToggle(char16_t glyph, const QString& label, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    const QString& label() const { return label_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t glyph_;
    QString label_;
    bool selected_ = false;
};

}  // namespace tillora
