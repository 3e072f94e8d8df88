/*
 * Sets up the frame shared by the cards: a title row above an empty column that subclasses fill
 * through content(). The object name also names the title, so "edge_devices_card" gives
 * "edge_devices_card_title".
 */
#include "edge/window/edge_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "edge/window/edge_theme.h"
#include "ui/theme_colors.h"

namespace tillora {

EdgeCard::EdgeCard(const QString& objectName, QWidget* parent) : QFrame(parent)
{
    setObjectName(objectName);
    setProperty("edgeRole", QStringLiteral("card"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 18);
    layout->setSpacing(12);
    head_ = new QHBoxLayout;
    head_->setSpacing(8);
    title_ = new QLabel;
    title_->setObjectName(objectName + QStringLiteral("_title"));
    title_->setFont(edge_theme::brand(16));
    title_->setWordWrap(true);
    // The stretch of 1 lets the title take the spare width, which pushes a control from
    // setTrailing() to the row's end.
    head_->addWidget(title_, 1);
    layout->addLayout(head_);
    content_ = new QVBoxLayout;
    content_->setSpacing(10);
    layout->addLayout(content_);
}

void EdgeCard::setTitle(const QString& title)
{
    title_->setText(title);
}

QString EdgeCard::title() const
{
    return title_->text();
}

void EdgeCard::setTrailing(QWidget* control)
{
    head_->addWidget(control, 0, Qt::AlignVCenter);
}

}  // namespace tillora
