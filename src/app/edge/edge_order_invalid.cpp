/*
 * Keeps a broken rule's field and problem apart for the JSON reply and joined for what().
 */
#include "edge/edge_order_invalid.h"

namespace tillora {

// The base is initialised first, so it reads both strings before they are moved.
EdgeOrderInvalid::EdgeOrderInvalid(QString field, QString problem)
    : std::runtime_error((field + QLatin1Char(' ') + problem).toStdString()),
      field_(std::move(field)),
      problem_(std::move(problem))
{
}

Json EdgeOrderInvalid::toJson() const
{
    return Json{{"error", "invalid"}, {"field", toUtf8(field_)}, {"problem", toUtf8(problem_)}};
}

}  // namespace tillora
