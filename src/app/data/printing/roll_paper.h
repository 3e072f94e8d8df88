#pragma once

#include <QtGlobal>

namespace tillora {

// The paper every printed document is laid out for: a printer of more than
// 420 dots gets an 80 mm roll page, any other a 57 mm one. Pages are as tall
// as their content, with 8 pt margins on every side.
inline constexpr double kRoll80mmPoints = 226.7716535433071;
inline constexpr double kRoll57mmPoints = 161.5748031496063;
inline constexpr double kRollMarginPoints = 8;

inline double rollPageWidthPoints(qint64 widthDots)
{
    return widthDots > 420 ? kRoll80mmPoints : kRoll57mmPoints;
}

}  // namespace tillora
