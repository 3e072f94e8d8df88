/*
 * Maps each notice tone to an opaque ARGB colour. The switch has no default label: plain leaves it
 * by break and takes the final return.
 */
#include "data/notice.h"

namespace tillora {

QRgb noticeColor(NoticeTone tone)
{
    switch (tone) {
    case NoticeTone::error:
        return 0xFFD03B3B;
    case NoticeTone::success:
        return 0xFF178252;
    case NoticeTone::pending:
        return 0xFFF5A800;
    case NoticeTone::neutral:
        return 0xFF3E4766;
    case NoticeTone::info:
        return 0xFF3D4EF5;
    case NoticeTone::plain:
        break;
    }
    return 0xFF0E1030;
}

}  // namespace tillora
