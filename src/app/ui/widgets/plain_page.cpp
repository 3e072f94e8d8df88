/*
 * Builds two fixed pages, one with a centred title above a wrapped detail text and one with just a
 * progress ring. Everything is set up in the constructors, and neither page handles events or
 * changes its content afterwards.
 */
#include "ui/widgets/plain_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "ui/theme_colors.h"
#include "ui/tillora_type.h"
#include "ui/widgets/progress_ring.h"

namespace tillora {

PlainPage::PlainPage(const QString& title, const QString& detail, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("plain_page"));
    setProperty("tilloraRole", QStringLiteral("page"));
    auto* layout = new QVBoxLayout(this);
    // This stretch and the one at the end share the spare height equally, which holds the texts in
    // the middle.
    layout->addStretch();
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("plain_page_title"));
    heading->setAlignment(Qt::AlignCenter);
    TilloraType::brand(22).applyTo(heading);
    layout->addWidget(heading);
    auto* line = new QLabel(detail);
    line->setObjectName(QStringLiteral("plain_page_detail"));
    line->setAlignment(Qt::AlignCenter);
    line->setWordWrap(true);
    // Lets the user mark the detail text with the mouse to copy it.
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(line);
    layout->addStretch();
}

WaitingPage::WaitingPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("waiting_page"));
    setProperty("tilloraRole", QStringLiteral("page"));
    auto* layout = new QVBoxLayout(this);
    // With an alignment given, the layout centres the ring at its own size and does not stretch it
    // over the page.
    layout->addWidget(new ProgressRing(QColor::fromRgba(colors::primary), 36, 3.5), 0, Qt::AlignCenter);
}

}  // namespace tillora
