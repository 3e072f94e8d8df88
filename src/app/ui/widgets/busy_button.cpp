/*
 * Lays an icon, a spinner and a label over an empty push button and swaps the icon for the spinner
 * while work runs. A hidden widget takes no room in the layout, so the visible one of the two sits
 * beside the label.
 */
#include "ui/widgets/busy_button.h"

#include <QHBoxLayout>
#include <QLabel>

#include "ui/theme.h"
#include "ui/tillora_type.h"
#include "ui/widgets/material_icon.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

BusyButton::BusyButton(char16_t glyph, QWidget* parent)
    : QPushButton(parent), icon_(new QLabel), ring_(new ProgressRing(Qt::white, 18, 2.2)), label_(new QLabel)
{
    setFixedHeight(52);
    // Its own content, so that the spinner can stand for the icon.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(20, 0, 20, 0);
    row->setSpacing(10);
    row->addStretch(1);
    icon_->setFixedSize(20, 20);
    icon_->setPixmap(glyphIcon(glyph, Qt::white).pixmap(20, 20));
    ring_->hide();
    TilloraType::brand(15, {.color = Qt::white, .weight = 600}).applyTo(label_);
    for (QWidget* part : std::initializer_list<QWidget*>{icon_, ring_, label_}) {
        // Clicks must fall through to the button beneath, or pressing the label would not count as
        // a press.
        part->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(part);
    }
    row->addStretch(1);
}

void BusyButton::setLabel(const QString& label)
{
    label_->setText(label);
    // The button's own text stays empty, so a screen reader needs the name set here.
    setAccessibleName(label);
}

QString BusyButton::label() const
{
    return label_->text();
}

void BusyButton::setBusy(bool busy)
{
    busy_ = busy;
    setEnabled(!busy);
    icon_->setVisible(!busy);
    ring_->setVisible(busy);
    showBusyLook(this, busy);
}

}  // namespace tillora
