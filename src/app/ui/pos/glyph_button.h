#pragma once

#include <QAbstractButton>

namespace tillora {

// A button the register draws by hand: an icon, a label, and whether it is
// the selected one; each kind paints them its own way.
class GlyphButton : public QAbstractButton {
    Q_OBJECT
public:
    GlyphButton(char16_t glyph, const QString& label, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    const QString& label() const { return label_; }
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

protected:
    char16_t glyph() const { return glyph_; }

private:
    char16_t glyph_;
    QString label_;
    bool selected_ = false;
};

}  // namespace tillora
