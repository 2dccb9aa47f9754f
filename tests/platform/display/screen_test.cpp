/*
 * Checks the screen's keyboard handling, tick clock, adapter class and choice of what to present,
 * without a real display. Tests that need a script use the headless backend; the others use a
 * backend defined here that keeps keys already typed apart from keys still to come and counts the
 * calls it gets. Time comes from a clock function handed to the screen, so the tick tests set the
 * time themselves.
 */
#include "platform/display/screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

#include "platform/display/headless_backend.h"

namespace platform {
namespace {

// A keyboard that has keys typed ahead (pollKey answers them) and more to come (waitKey).
class TypingBackend : public Backend {
 public:
  std::deque<KeyPress> typedAhead;
  std::deque<KeyPress> later;
  int detections = 0;
  int textPresents = 0;
  int graphicsPresents = 0;

  void present(const CellPage&) override { ++textPresents; }
  void presentGraphics(const GraphicsScreen&) override { ++graphicsPresents; }
  // Takes keys typed ahead first, then the later ones. With both queues empty it throws, so a test
  // that reads one key too many fails instead of hanging.
  KeyPress waitKey() override {
    std::deque<KeyPress>& from = typedAhead.empty() ? later : typedAhead;
    if (from.empty()) throw KeysExhausted{};
    KeyPress key = from.front();
    from.pop_front();
    return key;
  }
  // Sees just the keys typed ahead and removes the one it returns, so the screen must keep a
  // polled key until it is read.
  std::optional<KeyPress> pollKey() override {
    if (typedAhead.empty()) return std::nullopt;
    KeyPress key = typedAhead.front();
    typedAhead.pop_front();
    return key;
  }
  // Counts the calls, which lets a test see whether the screen asks again or remembers the answer.
  AdapterClass detectAdapter() override {
    ++detections;
    return adapter::kEgaColour;
  }
};

TEST(Screen, CapsLockInvertsTheCaseOfLettersOnly) {
  // '@' and '[' are the neighbours of 'A' and 'Z' in ASCII and catch a range that is one too wide.
  // Code 0x82 is a letter outside ASCII and stays as typed.
  const std::pair<KeyPress, KeyPress> cases[] = {
      {charKey('a'), charKey('A')},
      {charKey('z'), charKey('z' - 32)},
      {charKey('Q'), charKey('q')},
      {charKey('1'), charKey('1')},
      {charKey('@'), charKey('@')},
      {charKey('['), charKey('[')},
      {charKey(0x82), charKey(0x82)},
      {extendedKey(scan::kAltC), extendedKey(scan::kAltC)},
      {extendedKey(scan::kUp), extendedKey(scan::kUp)},
  };
  for (auto [typed, arrives] : cases) {
    // The same key is typed twice: one read with Caps Lock on, one with it off.
    HeadlessBackend backend({typed, typed});
    Screen screen(backend);
    screen.setCapsLock(true);
    EXPECT_EQ(screen.readKey(), arrives) << "typed " << +typed.ascii << "/" << +typed.scan;
    screen.setCapsLock(false);
    EXPECT_EQ(screen.readKey(), typed) << "typed " << +typed.ascii << "/" << +typed.scan;
  }
}

TEST(Screen, CapsLockAppliesToTypedAheadKeysWhenRead) {
  TypingBackend backend;
  backend.typedAhead = {charKey('m')};
  Screen screen(backend);
  // The poll moves the key from the backend into the screen while Caps Lock is still off. Changing
  // the case at that point would give 'm' below.
  ASSERT_TRUE(screen.keyWaiting());
  screen.setCapsLock(true);
  EXPECT_EQ(screen.readKey(), charKey('M'));
}

TEST(Screen, KeyWaitingKeepsTheKeyAndFlushDropsTypedAheadKeys) {
  TypingBackend backend;
  backend.typedAhead = {charKey('a'), charKey('b'), charKey('c')};
  backend.later = {charKey('d')};
  Screen screen(backend);
  EXPECT_TRUE(screen.keyWaiting());
  EXPECT_TRUE(screen.keyWaiting());
  EXPECT_EQ(screen.readKey(), charKey('a'));
  EXPECT_TRUE(screen.keyWaiting());  // b now sits in the screen's own buffer
  // At this point b is held by the screen and c is still in the backend; the flush has to drop
  // both. The key d has not been typed yet, so it survives.
  screen.flushKeyboard();
  EXPECT_FALSE(screen.keyWaiting());
  EXPECT_EQ(screen.readKey(), charKey('d'));
  EXPECT_THROW(screen.readKey(), KeysExhausted);
}

TEST(Screen, AScriptsKeysAreWaitingAndSurviveAFlush) {
  // A script is typed as the program asks for keys: a poll sees its next key, a flush keeps it,
  // and once it is used up a poll ends the session as a read does.
  HeadlessBackend backend({charKey('x'), charKey('y')});
  Screen screen(backend);
  EXPECT_TRUE(screen.keyWaiting());
  screen.flushKeyboard();
  EXPECT_TRUE(screen.keyWaiting());
  EXPECT_EQ(screen.readKey(), charKey('x'));
  EXPECT_EQ(backend.keysLeft(), 1u);
  EXPECT_TRUE(screen.keyWaiting());
  EXPECT_EQ(backend.keysLeft(), 1u);  // polling takes nothing
  EXPECT_EQ(screen.readKey(), charKey('y'));
  EXPECT_THROW(screen.keyWaiting(), KeysExhausted);
  EXPECT_THROW(screen.readKey(), KeysExhausted);
}

TEST(Screen, TicksFollowTheInjectedClock) {
  using std::chrono::nanoseconds;
  // A start other than zero shows up a screen that counts from the clock's own zero: 5 seconds
  // would already be 91 ticks.
  const int64_t start = 5'000'000'000;  // the screen counts from when it was made
  int64_t now = start;
  TypingBackend backend;
  Screen screen(backend, [&] { return nanoseconds(now); });
  // The first tick ends 65536 / 1193182 s after the start.
  const int64_t firstTick = static_cast<int64_t>(std::ceil(65536.0 / 1193182.0 * 1e9));
  // The pair around firstTick, about 54.9 ms, pins the edge: one nanosecond earlier is still tick
  // 0. An hour gives 65543 ticks, so a count kept in 16 bits would fail there.
  const int64_t cases[] = {0,
                           firstTick - 1,
                           firstTick,
                           1'000'000'000,
                           60'000'000'000,
                           3'600'000'000'000,
                           86'400'000'000'000};
  for (int64_t elapsed : cases) {
    now = start + elapsed;
    const auto expected =
        static_cast<uint32_t>(std::floor(static_cast<double>(elapsed) * 1193182.0 / 65536e9));
    EXPECT_EQ(screen.ticks(), expected) << "after " << elapsed << " ns";
  }
}

TEST(Screen, WaitForTickChangeReturnsOnTheNextTick) {
  int64_t now = 0;
  TypingBackend backend;
  // Every reading moves the clock on by 10 ms, so the wait can end. A tick lasts more than five
  // readings, so the one made after the wait still falls in the tick that has just begun.
  Screen screen(backend, [&] { return std::chrono::nanoseconds(now += 10'000'000); });
  const uint32_t tick = screen.ticks();
  screen.waitForTickChange(tick);
  EXPECT_EQ(screen.ticks(), tick + 1);
}

TEST(Screen, AdapterClassIsDetectedOnceAndOverridden) {
  TypingBackend backend;
  Screen screen(backend);
  EXPECT_EQ(screen.adapterClass(), adapter::kEgaColour);
  EXPECT_EQ(screen.adapterClass(), adapter::kEgaColour);
  EXPECT_EQ(backend.detections, 1);
  screen.setAdapterOverride(adapter::kHercules);
  EXPECT_EQ(screen.adapterClass(), adapter::kHercules);
  // Clearing the override brings the detected class back.
  screen.setAdapterOverride(std::nullopt);
  EXPECT_EQ(screen.adapterClass(), adapter::kEgaColour);
}

TEST(Screen, PresentsTheGraphicsScreenWhileAGraphicsModeIsSet) {
  TypingBackend backend;
  backend.later = {charKey('a'), charKey('b')};
  Screen screen(backend);
  // Written before the switch to graphics; the last check shows that the text page keeps it
  // through the mode changes.
  screen.page().setCharacter(0, 'T');
  screen.setGraphicsMode(GraphicsMode::kEga);
  screen.readKey();
  EXPECT_EQ(backend.graphicsPresents, 1);
  EXPECT_EQ(backend.textPresents, 0);
  screen.setGraphicsMode(GraphicsMode::kText);
  screen.readKey();
  EXPECT_EQ(backend.textPresents, 1);
  EXPECT_EQ(screen.page().cell(0).character, 'T');
}

}  // namespace
}  // namespace platform
