/*
 * Checks the calendar arithmetic on fixed dates, first through direct calls and then through a
 * session whose callback reads the date before and after a sleep.
 */
#include "platform/core/calendar.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/session/session.h"

namespace platform {
namespace {

using namespace std::chrono_literals;

TEST(Calendar, DateTextIsMonthDayYear) {
  // The initializer runs year, month, day, while the text puts the month first and pads 3 and 7 to
  // two digits.
  EXPECT_EQ(dateText({2026, 3, 7}), "03-07-2026");
  EXPECT_EQ(dateText({1999, 12, 31}), "12-31-1999");
}

struct DateCase {
  CivilDate start;
  std::chrono::nanoseconds elapsed;
  CivilDate expected;
};

TEST(Calendar, DateAfterCountsWholeDaysAcrossMonthsAndLeapYears) {
  // Part days are dropped: 24h - 1ns stays on the same date, and 36h from December 31 moves one
  // day.
  const DateCase cases[] = {
      {{1980, 1, 1}, 0ns, {1980, 1, 1}},       {{1980, 1, 1}, 24h - 1ns, {1980, 1, 1}},
      {{1980, 1, 1}, 24h, {1980, 1, 2}},       {{1980, 2, 28}, 24h, {1980, 2, 29}},
      {{1981, 2, 28}, 24h, {1981, 3, 1}},      {{1980, 12, 31}, 36h, {1981, 1, 1}},
      {{1980, 1, 1}, 366 * 24h, {1981, 1, 1}},
  };
  for (const DateCase& c : cases)
    EXPECT_EQ(dateAfter(c.start, c.elapsed), c.expected)
        << dateText(c.start) << " + " << c.elapsed.count() << " ns gave "
        << dateText(dateAfter(c.start, c.elapsed));
}

// A scripted session's date is a fixed day that moves only with its virtual clock.
TEST(Calendar, ScriptedSessionStartsOnAFixedDayAndFollowsItsClock) {
  SessionOptions options;
  options.keys = "";
  CivilDate first, later;
  const int status = runSession(options, [&](Screen&, Services& services) {
    first = services.today();
    // 50h is two whole days and 2h over, so January 1 becomes January 3.
    services.sleeper(50h);
    later = services.today();
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(dateText(first), "01-01-1980");
  EXPECT_EQ(dateText(later), "01-03-1980");
}

}  // namespace
}  // namespace platform
