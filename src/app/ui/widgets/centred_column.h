#pragma once

class QBoxLayout;
class QScrollArea;
class QWidget;

namespace tillora {

// The scaffold of the sign-in pages: `column` centred on the page, across and
// down, inside a scroll area that scrolls when it does not fit. The caller
// caps the column's width; `margins` receives the layout around it, so the
// page can change its margins as the window changes.
QScrollArea* centredColumn(QWidget* column, QWidget* page, QBoxLayout** margins = nullptr);

}  // namespace tillora
