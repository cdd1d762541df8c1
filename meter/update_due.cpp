// update_due: the throttle of bar updates on the DOS time of day. A new second always gives an
// update; within one second updates are at least update_interval hundredths apart.
#include "gaugewin_state.h"

namespace gaugewin {

bool update_due(bool force) {
    ZIVO_TIME_OF_DAY now;
    zivo_get_time_of_day(&now);
    const ZIVO_TIME_OF_DAY& then = g_meter.last_update_time;
    if (!force && now.hour == then.hour && now.minute == then.minute && now.second == then.second) {
        int elapsed = (now.second * 100 + now.hundredths) - (then.second * 100 + then.hundredths);
        if (elapsed < 0) elapsed += 6000;
        if (elapsed < g_meter.update_interval) return false;
    }
    g_meter.last_update_time = now;
    return true;
}

}  // namespace gaugewin
