#pragma once
// The date and time of a message as the header box, the lists and the
// templates show them.

#include <string>

#include "config/settings.h"
#include "msgbase/msg_base.h"

// "%2.2u %3.3s %2.2u" (day, month name of LNG_MONTHS or "???", year modulo 100)
// and "%2.2u:%2.2u:%2.2u".
std::string formatHeaderDate(const Settings& settings, const DateTime& dt);
std::string formatHeaderTime(const DateTime& dt);
