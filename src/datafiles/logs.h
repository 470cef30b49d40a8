#pragma once
// The beacon log (LOGS\BLddhhmm.LOG) and the track history (HSTS\TKddhhmm.HST).
#include "datafiles/beacon_log.h"
#include "datafiles/track_history.h"
