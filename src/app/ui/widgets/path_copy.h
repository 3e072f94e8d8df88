#pragma once

#include <QString>

#include "data/notice.h"

class QWidget;

namespace tillora {

// Puts `path` on the clipboard as text and confirms it with the notice
// "Path copied" in `tone`, in the window of `origin`.
void copyPathWithNotice(QWidget* origin, const QString& path, NoticeTone tone);

}  // namespace tillora
