/*
 * Builds a one-line, sideways scrolling row of filter chips and reports taps through a callback.
 * The constructor makes the chips once and marks the one that equals `selected`; a tap passes that
 * chip's floor to onSelect, with no value standing for all floors. labels and selectedLabel read
 * back from the chips themselves, so no separate copy of the selection is kept.
 */
#include "ui/screens/pos_tables_screen/floor_chips.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "data/l10n/app_localizations.h"
#include "ui/localization.h"
#include "ui/widgets/choice_chip.h"

namespace tillora {

FloorChips::FloorChips(const QStringList& floors, const std::optional<QString>& selected,
                       std::function<void(std::optional<QString>)> onSelect, QWidget* parent)
    : QScrollArea(parent)
{
    setObjectName(QStringLiteral("floor_chips"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(44);
    auto* row = new QWidget;
    row->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    const auto add = [&](const QString& label, std::optional<QString> floor) {
        // Without a selection both sides are empty optionals and compare equal, which marks "All
        // floors". A selected floor missing from the list marks no chip, and selectedLabel is then
        // empty.
        QPushButton* chip = makeChoiceChip(label, floor == selected);
        chip->setObjectName(QStringLiteral("floor_chip"));
        // The callback and floor are captured by copy because the constructor's arguments are gone
        // by the time of a tap.
        connect(chip, &QPushButton::clicked, this, [onSelect, floor] { onSelect(floor); });
        layout->addWidget(chip);
        chips_.push_back(chip);
    };
    add(l10nOf(parent).t(QStringLiteral("All floors")), std::nullopt);
    for (const QString& floor : floors)
        add(floor, floor);
    layout->addStretch(1);
    setWidget(row);
}

QStringList FloorChips::labels() const
{
    QStringList out;
    for (const QPushButton* chip : chips_)
        out.append(chip->text());
    return out;
}

QString FloorChips::selectedLabel() const
{
    for (const QPushButton* chip : chips_) {
        if (chip->property("selected").toBool())
            return chip->text();
    }
    return {};
}

// The width follows the chips' row, and the height repeats the fixed 44 set in the constructor;
// change both together.
QSize FloorChips::sizeHint() const
{
    return {widget() ? widget()->sizeHint().width() : 0, 44};
}

}  // namespace tillora
