#pragma once

#include <QWidget>

class QAction;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tillora {

// The white header of a back-office list that filters what it holds while
// the user types: the title with its count badge beside it (hidden until a
// count is shown), the line under it, the add button at the far side, and a
// row with the search field (a search icon before the text, a clear button
// after it while there is text). Its parts are named `name`_title, _count,
// _subtitle, _add, _search and _clear. Texts come translated from the owner.
class ListHeader : public QWidget {
    Q_OBJECT
public:
    explicit ListHeader(const QString& name, QWidget* parent = nullptr);

    QLabel* title() const { return title_; }
    QLabel* count() const { return count_; }
    QLabel* subtitle() const { return subtitle_; }
    QPushButton* addButton() const { return add_; }
    QLineEdit* search() const { return search_; }
    QAction* clearAction() const { return clear_; }
    // The search field's row, for filters beside it.
    QHBoxLayout* searchRow() const { return searchRow_; }

private:
    QLabel* title_;
    QLabel* count_;
    QLabel* subtitle_;
    QPushButton* add_;
    QLineEdit* search_;
    QAction* clear_;
    QHBoxLayout* searchRow_;
};

}  // namespace tillora
