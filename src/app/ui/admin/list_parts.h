#pragma once

#include <functional>
#include <vector>

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace tillora {

class Pager;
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
// A row's leading 40 px round badge: `glyph` in the accent on its tint.
QLabel* roundBadge(char16_t glyph);

// The frame a back-office list page is built in, on `page`: the search row
// ("<name>_search", submitted with Enter, and "<name>_refresh"), the rows
// on white ("<name>_rows", a divider between two), the page bar (Pager
// "<name>") under the list, F5 for refresh while the focus is on the page,
// and the floating add button ("<name>_add", made by makeFloatingAdd) at a
// bottom corner above the page bar. While the add button shows, the rows'
// view ends above it, so it covers no row however the list is scrolled.
class ListFrame : public QObject {
public:
    enum class AddCorner {
        bottomEnd,    // bottom left in right-to-left layout
        bottomRight,  // in either direction
    };

    ListFrame(QWidget* page, const QString& name, AddCorner corner, std::function<void()> refresh,
              std::function<void()> submitSearch);

    QWidget* searchRow() const { return searchRow_; }
    QLineEdit* search() const { return search_; }
    QToolButton* refreshButton() const { return refresh_; }
    // The scrolling rows, one of the page's views.
    QScrollArea* rowsView() const { return rowsView_; }
    Pager* pager() const { return pager_; }
    QPushButton* addButton() const { return add_; }

    // The page's column: the search row, `between` when given, `views`
    // taking the rest, the page bar.
    void layOut(QWidget* views, QWidget* between = nullptr);

    void clearRows();
    void addRow(QWidget* row);
    // The rows added since the last clearRows, in order, without dividers.
    std::vector<QWidget*> rows() const;

    // The add button to its corner, the rows' view above it; again after
    // the button's text or visibility changed.
    void placeAddButton();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* page_;
    AddCorner corner_;
    QWidget* searchRow_;
    QLineEdit* search_;
    QToolButton* refresh_;
    QScrollArea* rowsView_;
    QVBoxLayout* rows_;
    Pager* pager_;
    QPushButton* add_;
};

}  // namespace tillora
