#pragma once

#include <functional>

#include <QString>

class QLineEdit;
class QWidget;

namespace tillora {

// The search field above a product grid, a magnifier at its start: `changed`
// gets the query (trimmed, in lower case) each time it changes, while
// `owner` lives. The caller sets its hint.
QLineEdit* makeProductSearch(const QString& objectName, QWidget* owner, std::function<void(const QString&)> changed);

}  // namespace tillora
