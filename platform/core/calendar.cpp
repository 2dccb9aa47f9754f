/*
 * Gets a CivilDate from the host's clock or from a start day plus elapsed time, and writes one as
 * text.
 */
#include "platform/core/calendar.h"

#include <cstdio>
#include <ctime>

namespace platform {

std::string dateText(const CivilDate& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", date.month, date.day, date.year);
  return text;
}

CivilDate hostToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // A failed conversion gives the default date, 1 January 1980.
  if (!localtime_r(&now, &local)) return {};
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

CivilDate dateAfter(const CivilDate& start, std::chrono::nanoseconds elapsed) {
  using namespace std::chrono;
  const sys_days first{year{start.year} / month{static_cast<unsigned>(start.month)} /
                       day{static_cast<unsigned>(start.day)}};
  // Rounds down to whole days: 47 hours after 1980-01-01 is 1980-01-02, and one hour before it is
  // 1979-12-31.
  const year_month_day date{first + floor<days>(elapsed)};
  return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day()))};
}

}  // namespace platform
