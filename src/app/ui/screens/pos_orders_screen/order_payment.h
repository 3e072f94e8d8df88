#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <qcoro/qcorotask.h>

#include "state/state.h"

class QWidget;

namespace tillora {

// Recording a tender the cashier keyed in; fails as the payment does.
using RecordPayment = std::function<QCoro::Task<>()>;

// The tender of an order that exists already (given by its id as text):
// the register's pay dialog over `context`, dismissible, print switch on.
// Answers how to record what was keyed (through the register's pay and
// print command), or nothing when the dialog was dismissed.
QCoro::Task<std::optional<RecordPayment>> askOrderPayment(state::Container& container, QWidget* context,
                                                          QString orderId);

}  // namespace tillora
