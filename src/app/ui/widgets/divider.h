#pragma once

#include <QFrame>

namespace tillora {

// A 1-pixel line in the theme's divider colour between parts of a page or
// the rows of a list.
inline QFrame* makeDivider()
{
    auto* line = new QFrame;
    line->setProperty("tilloraRole", "divider");
    line->setFixedHeight(1);
    return line;
}

}  // namespace tillora
