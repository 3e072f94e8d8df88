#pragma once

#include <optional>

#include <QIcon>
#include <QWidget>

#include "ui/widgets/tilo_tone.h"

namespace tillora {

// A status in one of the five tones: a rounded chip with a dot (or an icon)
// before a short label. The label comes translated from the caller; the chip
// follows the reading direction and shows a larger label in Arabic.
class TiloStatusChip : public QWidget {
    Q_OBJECT
public:
    TiloStatusChip(const QString& label, TiloTone tone, std::optional<QIcon> icon = std::nullopt,
        QWidget* parent = nullptr);
    // A chip in colours of its own (a status colour the cloud's codes map to).
    TiloStatusChip(const QString& label, TiloToneColors colors, QWidget* parent = nullptr);

    const QString& label() const { return label_; }
    TiloTone tone() const { return tone_; }
    const TiloToneColors& colors() const { return colors_; }
    bool hasIcon() const { return icon_.has_value(); }

    // The label as drawn at the current width (elided when it doesn't fit).
    QString shownLabel() const;
    // The label's pixel size: 13 in Arabic, 12 otherwise.
    int labelSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QFont labelFont() const;
    int leadingSize() const;

    QString label_;
    TiloTone tone_;
    TiloToneColors colors_;
    std::optional<QIcon> icon_;
};

}  // namespace tillora
