#pragma once

#include <functional>

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;

namespace tillora {

// The panes of an orders tab that are not a list of orders. Each takes the
// whole tab; the tab's scroll area holds it, so it can be pulled where the
// tab allows that.
namespace order_panes {

// Eight card-shaped rows of grey bars while a tab has no answer yet; they
// take no taps.
QWidget* skeleton();
// A large pale icon above the tab's empty text ("order_list_empty").
QWidget* empty(char16_t glyph, const QString& text);
// "No orders match this filter" and "Show all", which runs `showAll`
// ("order_list_no_match", its button "order_list_show_all").
QWidget* noMatch(std::function<void()> showAll, QWidget* context);
// A lock and "You are not allowed to see these orders — ask a manager"
// ("order_list_forbidden"); no button.
QWidget* forbidden(QWidget* context);

}  // namespace order_panes

}  // namespace tillora
