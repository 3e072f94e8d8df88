#pragma once

#include <QFrame>

namespace tillora {

// The menu of a category card: "Edit" and, in red, "Delete", each only when
// allowed. It closes itself when an entry is chosen or the user clicks away.
class CategoryMenu : public QFrame {
    Q_OBJECT
public:
    CategoryMenu(bool mayEdit, bool mayDestroy, QWidget* parent = nullptr);

    // Shows it under `button` (in `widget`'s coordinates), its far edge on the
    // button's far edge in the reading direction.
    void popUpAt(QWidget* widget, const QRect& button);

signals:
    void editChosen();
    void deleteChosen();
};

}  // namespace tillora
