#include "time/local_time_zone.h"

#include <cstdlib>
#include <string>

namespace tillora {

QTimeZone localTimeZone()
{
    // One per thread, so reading thousands of values takes no lock: the
    // database worker and the UI thread each keep their own.
    struct Cached {
        bool known = false;
        bool hadTz = false;
        std::string tz;
        QTimeZone zone;
    };
    thread_local Cached cached;
    const char* tz = std::getenv("TZ");
    if (!cached.known || cached.hadTz != (tz != nullptr) || (tz && cached.tz != tz)) {
        cached.zone = QTimeZone::systemTimeZone();
        cached.hadTz = tz != nullptr;
        cached.tz = tz ? tz : "";
        cached.known = true;
    }
    return cached.zone;
}

}  // namespace tillora
