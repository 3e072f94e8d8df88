#pragma once

#include <QMargins>
#include <QString>

class QVBoxLayout;
class QWidget;

namespace tillora {

// Lays `page` out as a page of the shell: one column, at most `maxWidth`
// wide, centred across the page from its top, inside `margins`, scrolling
// when it is taller than the page. Gives the column's layout (no margins,
// no spacing) for the page to fill; the column widget is named `columnName`.
QVBoxLayout* scrollingPageColumn(QWidget* page, int maxWidth, const QMargins& margins, const QString& columnName);

}  // namespace tillora
