// The calendar date the programs show (the plots' heading), from the host's clock or, in a
// scripted session, a fixed day that moves on with the session's virtual clock.
#pragma once

#include <chrono>
#include <string>

namespace platform {

struct CivilDate {
  int year = 1980, month = 1, day = 1;
  bool operator==(const CivilDate&) const = default;
};

// mm-dd-yyyy, as DOS shows it.
std::string dateText(const CivilDate& date);

// Today in the host's local time.
CivilDate hostToday();

// The date `elapsed` after midnight of `start`.
CivilDate dateAfter(const CivilDate& start, std::chrono::nanoseconds elapsed);

// The day a scripted session starts on, so that its screens are the same on every run.
inline constexpr CivilDate kScriptedStartDate{1980, 1, 1};

}  // namespace platform
