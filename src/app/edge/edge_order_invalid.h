#pragma once

#include <stdexcept>

#include <QString>

#include "json/json.h"

namespace tillora {

// A tablet's order or round broke a rule: the request key ("items.3.qty" for
// a key of a line) and what is wrong with it.
class EdgeOrderInvalid : public std::runtime_error {
public:
    EdgeOrderInvalid(QString field, QString problem);

    const QString& field() const { return field_; }
    const QString& problem() const { return problem_; }
    // The field, a blank and the problem.
    QString toString() const { return field_ + QLatin1Char(' ') + problem_; }
    // {"error": "invalid", "field", "problem"}, answered with 422.
    Json toJson() const;

private:
    QString field_;
    QString problem_;
};

}  // namespace tillora
