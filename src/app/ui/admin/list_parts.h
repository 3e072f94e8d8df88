#pragma once

class QPushButton;
class QScrollArea;
class QString;
class QToolButton;
class QWidget;

namespace tillora {

class ProgressRing;

// Small pieces the back office's lists and pages are built of.

// `inside` in a frameless scroll area that resizes it to its width.
QScrollArea* scrolling(QWidget* inside);
// A page holding `ring` in its centre: the first load.
QWidget* centredRing(ProgressRing* ring);
// A 40 × 40 flat button with an ink glyph (refresh, edit, delete).
QToolButton* barIconButton(const QString& name, char16_t glyph);
// Makes `button` the floating extended add button of a list, hidden until
// the user's rights show it.
void makeFloatingAdd(QPushButton* button, const QString& name);

}  // namespace tillora
