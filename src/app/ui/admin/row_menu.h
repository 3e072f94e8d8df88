#pragma once

#include <QFrame>

namespace tillora {

// The "More" menu of a row or card in a back-office list: "Edit" and, in
// red, "Delete", each only when allowed; named `name`, its entries
// `name`_edit and `name`_delete. It closes itself when an entry is chosen or
// the user clicks away.
class RowMenu : public QFrame {
    Q_OBJECT
public:
    RowMenu(const QString& name, bool mayEdit, bool mayDestroy, QWidget* parent = nullptr);

    // Shows it under `button` (in `widget`'s coordinates), its far edge on the
    // button's far edge in the reading direction.
    void popUpAt(QWidget* widget, const QRect& button);

signals:
    void editChosen();
    void deleteChosen();
};

}  // namespace tillora
