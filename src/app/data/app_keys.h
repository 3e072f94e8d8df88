#pragma once

#include "keys/global_key.h"
#include "data/notice.h"

namespace tillora {

// The root notice area of the application frame, for code outside any
// screen (a failed receipt print, the incoming-call card). It refers to
// nothing while no frame is shown; a notice asked for then is not shown.
inline GlobalKey<NoticeArea> tilloraMessengerKey;

// Shows `notice` in the root notice area; false when there is none.
bool showAppNotice(Notice notice);

}  // namespace tillora
