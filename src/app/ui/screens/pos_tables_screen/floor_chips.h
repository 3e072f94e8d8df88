#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QScrollArea>
#include <QStringList>

class QPushButton;

namespace tillora {

// The floor filter of the plan: a scrolling row of chips, "All floors"
// first, then one per floor. A tap selects its chip; the selected chip stays
// selected when tapped again.
class FloorChips : public QScrollArea {
    Q_OBJECT
public:
    FloorChips(const QStringList& floors, const std::optional<QString>& selected,
               std::function<void(std::optional<QString>)> onSelect, QWidget* parent = nullptr);

    // "All floors" first.
    const std::vector<QPushButton*>& chips() const { return chips_; }
    QStringList labels() const;
    // The label of the selected chip.
    QString selectedLabel() const;

    QSize sizeHint() const override;

private:
    std::vector<QPushButton*> chips_;
};

}  // namespace tillora
