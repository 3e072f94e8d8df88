/*
 * Builds a popup of up to two entries and places it beside the button that opened it. The
 * constructor fixes the entries and the reading direction, and popUpAt() then measures, positions
 * and shows the menu. Choosing an entry closes the popup and then emits its signal. Closing also
 * deletes the menu, so each opening needs a new one.
 */
#include "ui/admin/row_menu.h"

#include <algorithm>

#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "ui/localization.h"
#include "ui/theme_colors.h"
#include "ui/widgets/material_icon.h"

namespace tillora {

namespace {

// The red of a destroying entry in a menu.
constexpr QRgb kDeleteRed = 0xFFB42A2A;

// One colour serves both icon and text. QColor::name() writes #rrggbb, so an alpha in `color`
// would reach the icon but not the text.
QPushButton* entry(const QString& name, const QString& text, char16_t glyph, QRgb color)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setIcon(glyphIcon(glyph, QColor::fromRgba(color)));
    button->setIconSize(QSize(20, 20));
    button->setCursor(Qt::PointingHandCursor);
    button->setProperty("tilloraAlign", QStringLiteral("start"));
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1;"
                                         " border: none; border-radius: 8px; min-height: 40px; padding: 0 14px; }"
                                         " QPushButton:hover { background: %2; }")
                              .arg(QColor::fromRgba(color).name(), colors::color(colors::surfaceContainer).name()));
    return button;
}

}  // namespace

RowMenu::RowMenu(const QString& name, bool mayEdit, bool mayDestroy, QWidget* parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(name);
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("QFrame#%3 { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(colors::color(colors::white).name(), colors::color(colors::outlineVariant).name(), name));
    const AppLocalizations l10n = l10nOf(parent);
    // A popup is a window and would otherwise take the application's direction rather than its
    // parent's; popUpAt() reads it to choose the side.
    setLayoutDirection(l10n.direction());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(2);
    if (mayEdit) {
        QPushButton* edit = entry(name + QStringLiteral("_edit"), l10n.t(QStringLiteral("Edit")), glyphs::edit, colors::ink);
        connect(edit, &QPushButton::clicked, this, [this] {
            // Closing first means a handler that opens another page or dialog finds the popup
            // gone. WA_DeleteOnClose defers the deletion to the event loop, so the menu still
            // exists for the emit.
            close();
            emit editChosen();
        });
        layout->addWidget(edit);
    }
    if (mayDestroy) {
        QPushButton* remove =
            entry(name + QStringLiteral("_delete"), l10n.t(QStringLiteral("Delete")), glyphs::deleteOutline, kDeleteRed);
        connect(remove, &QPushButton::clicked, this, [this] {
            close();
            emit deleteChosen();
        });
        layout->addWidget(remove);
    }
    setMinimumWidth(160);
}

void RowMenu::popUpAt(QWidget* widget, const QRect& button)
{
    // The placement below needs the final width and height before the menu has been shown.
    adjustSize();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // QRect's right edge is its last pixel, hence the extra 1. A button at x 300, 40 wide, gives
    // 340; a menu 160 wide then starts at 180 and ends flush with the button. Right to left, it
    // starts at 300.
    const QPoint corner = widget->mapToGlobal(rtl ? button.bottomLeft() : button.bottomRight() + QPoint(1, 0));
    QPoint at(rtl ? corner.x() : corner.x() - width(), corner.y() + 2);
    if (const QScreen* screen = widget->screen()) {
        const QRect room = screen->availableGeometry();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires; a menu wider than the screen starts at the left edge.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
        if (at.y() + height() > room.bottom())
            at.setY(widget->mapToGlobal(button.topLeft()).y() - height() - 2);
    }
    move(at);
    show();
}

}  // namespace tillora
