/*
 * One hub, built on the first call to instance() and shared by all callers.
 */
#include "service/SessionSignals.h"

namespace qv {

SessionSignals* SessionSignals::instance()
{
    static SessionSignals hub;
    return &hub;
}

} // namespace qv
