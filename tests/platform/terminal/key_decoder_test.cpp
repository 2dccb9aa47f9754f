#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

std::string show(const std::vector<KeyPress>& keys) {
  std::string out;
  for (const KeyPress& key : keys)
    out +=
        (key.extended() ? "[0," + std::to_string(key.scan) : "[" + std::to_string(key.ascii)) + "]";
  return out;
}

std::string escaped(const std::vector<std::string>& bursts) {
  std::string out;
  for (const std::string& burst : bursts) {
    if (!out.empty()) out += " | ";
    for (unsigned char c : burst) {
      if (c == 27)
        out += "\\e";
      else if (c < 32 || c >= 127)
        out += "\\x" + std::to_string(c);
      else
        out += static_cast<char>(c);
    }
  }
  return out;
}

struct Case {
  const char* term;
  std::vector<std::string> bursts;  // each burst arrives at once, then a pause
  std::vector<KeyPress> expected;
};

const KeyPress kUp = extendedKey(scan::kUp), kDown = extendedKey(scan::kDown),
               kLeft = extendedKey(scan::kLeft), kRight = extendedKey(scan::kRight),
               kHome = extendedKey(scan::kHome), kEnd = extendedKey(scan::kEnd),
               kIns = extendedKey(scan::kIns), kDel = extendedKey(scan::kDel),
               kPgUp = extendedKey(scan::kPgUp), kPgDn = extendedKey(scan::kPgDn),
               kEsc = charKey(27);
KeyPress ext(int scanCode) {
  return extendedKey(static_cast<uint8_t>(scanCode));
}
KeyPress f(int n) {
  return extendedKey(static_cast<uint8_t>(scan::kF1 + n - 1));
}

// The sequences each terminal sends, in both cursor-key modes where they differ.
const std::vector<Case> kCases = {
    // xterm
    {"xterm-256color", {"\x1b[A\x1b[B\x1b[D\x1b[C"}, {kUp, kDown, kLeft, kRight}},
    {"xterm-256color", {"\x1bOA\x1bOB\x1bOD\x1bOC"}, {kUp, kDown, kLeft, kRight}},
    {"xterm-256color", {"\x1b[H\x1b[F\x1bOH\x1bOF"}, {kHome, kEnd, kHome, kEnd}},
    {"xterm-256color", {"\x1b[1~\x1b[4~"}, {kHome, kEnd}},
    {"xterm-256color", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, {kIns, kDel, kPgUp, kPgDn}},
    {"xterm-256color",
     {"\x1bOP\x1bOQ\x1bOR\x1bOS\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"},
     {f(1), f(2), f(3), f(4), f(5), f(6), f(7), f(8), f(9), f(10)}},
    {"xterm-256color", {"\x1b[Z"}, {extendedKey(scan::kShiftTab)}},
    {"xterm-256color",
     {"\x1b[1;5D\x1b[1;5C\x1b[1;3A"},
     {extendedKey(115), extendedKey(116), extendedKey(152)}},
    {"xterm-256color", {"\x1b[1;2A"}, {kUp}},  // Shift+Up reads as Up, as on a PC
    // function keys with Shift (84-93), Ctrl (94-103), Alt (104-113); F11, F12 and theirs
    {"xterm-256color",
     {"\x1b[1;2P\x1b[1;2Q\x1b[15;2~\x1b[21;2~"},
     {ext(84), ext(85), ext(88), ext(93)}},
    {"xterm-256color",
     {"\x1b[1;5P\x1b[1;5S\x1b[15;5~\x1b[21;5~"},
     {ext(94), ext(97), ext(98), ext(103)}},
    {"xterm-256color",
     {"\x1b[1;3P\x1b[1;3R\x1b[17;3~\x1b[21;3~"},
     {ext(104), ext(106), ext(109), ext(113)}},
    {"xterm-256color", {"\x1b[1;6P\x1b[1;4P"}, {ext(94), ext(104)}},  // Ctrl+Shift, Alt+Shift
    {"xterm-256color", {"\x1b[23~\x1b[24~"}, {ext(133), ext(134)}},
    {"xterm-256color",
     {"\x1b[23;2~\x1b[24;2~\x1b[23;5~\x1b[24;5~\x1b[23;3~\x1b[24;3~"},
     {ext(135), ext(136), ext(137), ext(138), ext(139), ext(140)}},
    {"xterm", {"\x1b[1;2P\x1b[15;5~\x1b[24;3~"}, {ext(84), ext(98), ext(140)}},
    {"tmux-256color", {"\x1b[1;2P\x1b[15;5~\x1b[24~"}, {ext(84), ext(98), ext(134)}},
    {"screen-256color", {"\x1b[1;2P\x1b[23;5~"}, {ext(84), ext(137)}},
    {"no-such-terminal", {"\x1b[1;2P\x1b[15;5~\x1b[24;3~"}, {ext(84), ext(98), ext(140)}},
    // tmux (and screen) without and with keypad transmit mode
    {"tmux-256color", {"\x1b[1~\x1b[4~\x1bOH\x1bOF"}, {kHome, kEnd, kHome, kEnd}},
    {"tmux-256color", {"\x1b[A\x1bOB\x1b[2~\x1b[3~"}, {kUp, kDown, kIns, kDel}},
    {"tmux-256color", {"\x1bOP\x1b[21~\x1b[Z"}, {f(1), f(10), extendedKey(scan::kShiftTab)}},
    {"screen-256color", {"\x1b[1~\x1b[4~\x1b[5~\x1b[6~"}, {kHome, kEnd, kPgUp, kPgDn}},
    // rxvt
    {"rxvt-unicode", {"\x1b[7~\x1b[8~"}, {kHome, kEnd}},
    {"rxvt-unicode", {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~"}, {f(1), f(2), f(3), f(4), f(5)}},
    {"rxvt-unicode", {"\x1b[a\x1b[b\x1b[c\x1b[d"}, {kUp, kDown, kRight, kLeft}},
    // rxvt's Shift with F3-F10, listed as F13-F20; F11 and F12
    {"rxvt-unicode", {"\x1b[25~\x1b[34~\x1b[23~\x1b[24~"}, {ext(86), ext(93), ext(133), ext(134)}},
    {"rxvt-unicode", {"\x1b[2~\x1b[3~\x1b[Z"}, {kIns, kDel, extendedKey(scan::kShiftTab)}},
    // the Linux console
    {"linux", {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"}, {f(1), f(2), f(3), f(4), f(5)}},
    {"linux", {"\x1b[17~\x1b[21~"}, {f(6), f(10)}},
    {"linux", {"\x1b[1~\x1b[4~\x1b[2~\x1b[3~"}, {kHome, kEnd, kIns, kDel}},
    {"linux", {"\x1b[23~\x1b[24~\x1b[25~\x1b[34~"}, {ext(133), ext(134), ext(86), ext(93)}},
    // a Linux console function key read with another terminal type still works
    {"xterm-256color", {"\x1b[[A\x1b[[E"}, {f(1), f(5)}},
    {"xterm-256color", {"\x1b[[Z"}, {charKey('Z')}},
    // Esc: alone, twice with a pause, and followed at once by a letter (Alt)
    {"xterm-256color", {"\x1b"}, {kEsc}},
    {"xterm-256color", {"\x1b", "\x1b"}, {kEsc, kEsc}},
    {"xterm-256color", {"\x1b", "x"}, {kEsc, charKey('x')}},
    {"xterm-256color",
     {"\x1b"
      "c\x1br\x1bR"},
     {extendedKey(scan::kAltC), extendedKey(scan::kAltR), extendedKey(scan::kAltR)}},
    {"tmux-256color", {"\x1bx"}, {extendedKey(altLetterScan('x'))}},
    {"xterm-256color",
     {"\x1b"
      "1"},
     {}},  // Alt with a digit has no code of its own here
    // control keys
    {"xterm-256color",
     {"\r\t\x7f\x08\n"},
     {charKey(13), charKey(9), charKey(8), charKey(8), charKey(10)}},
    {"xterm-256color",
     {"\x01\x1a\x1c\x1d\x1f"},
     {charKey(1), charKey(26), charKey(28), charKey(29), charKey(31)}},
    {"xterm-256color", {std::string("\0", 1)}, {}},
    // characters: Unicode back to code page 437
    {"xterm-256color",
     {"aZ 9~"},
     {charKey('a'), charKey('Z'), charKey(' '), charKey('9'), charKey('~')}},
    {"xterm-256color",
     {"\xc3\xa9\xc3\x84\xe2\x94\x80\xc2\xb5"},
     {charKey(130), charKey(142), charKey(196), charKey(230)}},
    {"xterm-256color", {"\xe2\x82\xac"}, {charKey('?')}},  // the euro sign has no code
    // keypad in application mode
    {"xterm-256color", {"\x1bOp\x1bOy\x1bOM"}, {charKey('0'), charKey('9'), charKey(13)}},
};

TEST(KeyDecoder, TerminalSequences) {
  for (const Case& c : kCases) {
    const auto keys = decodeKeyBursts(c.term, c.bursts);
    EXPECT_EQ(show(keys), show(c.expected)) << c.term << ": " << escaped(c.bursts);
  }
}

TEST(KeyDecoder, UnknownTerminalTypeStillDecodesCommonForms) {
  EXPECT_EQ(show(decodeKeyBursts("no-such-terminal", {"\x1b[A\x1bOH\x1b[4~\x1b"})),
            show({kUp, kHome, kEnd, kEsc}));
}

// Sequences with a private marker or an intermediate byte made libtermkey call a handler from
// outside its table (a crash for "\e[1+;5C"). They are no keys; the keys after them still are.
TEST(KeyDecoder, MarkedAndIntermediateCsiSequencesAreDropped) {
  const Case kMarked[] = {
      {"xterm", {"\x1b[1+;5Cx\x1b[A"}, {charKey('x'), kUp}},
      {"xterm", {"\x1b[ Cx\x1b[A"}, {charKey('x'), kUp}},
      {"xterm", {"\x1b[1;5+Cx\x1b[A"}, {charKey('x'), kUp}},
      {"xterm", {"\x1b[1$Cx\x1b[A"}, {charKey('x'), kUp}},
      {"xterm", {"\x1b[?Ax\x1b[A"}, {charKey('x'), kUp}},
      {"xterm", {"\x1b[>1;2cx\x1b[A"}, {charKey('x'), kUp}},
      {"xterm", {"\x1b[?1;2$yx\x1b[A"}, {charKey('x'), kUp}},
      // a pause ends the sequence: what follows it is typed text
      {"xterm",
       {"\x1b[1;5", "+Cx"},
       {charKey('1'), charKey(';'), charKey('5'), charKey('+'), charKey('C'), charKey('x')}},
      {"rxvt-unicode", {"\x1b[23$\x1b[A"}, {charKey('A')}},
      // the 8-bit CSI; but 9B inside a UTF-8 character (U+011B, not in the code page) is none
      {"xterm", {"\x9b?Ax\x1b\x9b=1B"}, {charKey('x')}},
      {"xterm", {"\xc4\x9b?A"}, {charKey('?'), charKey('?'), charKey('A')}},
      // FF starts no UTF-8 character and C4 A ends one early: the 9B after them is a CSI
      {"xterm", {"\xff\x9b?Ax"}, {charKey('?'), charKey('x')}},
      {"xterm",
       {"\xc4"
        "A\x9b?Ax"},
       {charKey('?'), charKey('A'), charKey('x')}},
      {"linux", {"\x1b[[Ax"}, {f(1), charKey('x')}},
  };
  for (const Case& c : kMarked) {
    const auto keys = decodeKeyBursts(c.term, c.bursts);
    EXPECT_EQ(show(keys), show(c.expected)) << c.term << ": " << escaped(c.bursts);
  }
}

// For some malformed sequences libtermkey leaves the key's symbol unset (its heap's leftovers,
// caught by the sanitizers as an enumeration of no meaning); whatever it holds, the keys after
// it still arrive.
TEST(KeyDecoder, KeysWithFieldsLeftUnsetAreNoUndefinedBehaviour) {
  for (const char* sequence : {"\x1b[;5u", "\x1b[;;u", "\x1b[2;0;4~"}) {
    const auto keys = decodeKeyBursts("xterm", {std::string(sequence) + "x"});
    if (keys.empty()) {
      ADD_FAILURE() << "no keys: " << escaped({sequence});
      continue;
    }
    EXPECT_EQ(show({keys.back()}), show({charKey('x')})) << escaped({sequence});
    EXPECT_LE(keys.size(), 2u) << escaped({sequence});
  }
}

}  // namespace
}  // namespace platform
