/*
 * Stacks one button per label under a heading and ends the dialog with the index of the button
 * clicked. The index follows the order of the labels given, so the caller must read the result
 * against that same list. Two equal labels still give different results, and an empty list leaves
 * only the heading.
 */
#include "ui/widgets/choice_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>


namespace tillora {

ChoiceDialog::ChoiceDialog(const QString& title, const QStringList& labels, QWidget* parent) : Overlay<int>(parent)
{
    setObjectName(QStringLiteral("choice_dialog"));
    setMinimumWidth(320);
    setMaximumWidth(440);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 22, 24, 16);
    layout->setSpacing(8);
    auto* heading = new QLabel(title);
    heading->setObjectName(QStringLiteral("choice_dialog_title"));
    heading->setProperty("tilloraRole", QStringLiteral("dialogTitle"));
    heading->setWordWrap(true);
    layout->addWidget(heading);
    layout->addSpacing(4);
    for (int i = 0; i < labels.size(); ++i) {
        auto* option = new QPushButton(labels[i]);
        option->setObjectName(QStringLiteral("choice_option_%1").arg(i));
        option->setProperty("variant", QStringLiteral("text"));
        option->setProperty("tone", QStringLiteral("ink"));
        option->setCursor(Qt::PointingHandCursor);
        // From the start edge, as a list reads (mirrored in Arabic).
        option->setProperty("tilloraAlign", QStringLiteral("start"));
        // i is captured by value, so each button keeps its own index after the loop has moved on.
        connect(option, &QPushButton::clicked, this, [this, i] { accept(i); });
        layout->addWidget(option);
    }
}

}  // namespace tillora
