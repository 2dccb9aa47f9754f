/*
 * Checks how a key script, plain text with key names in braces, turns into the list of keys a
 * program would read. One table pairs good scripts with their keys, a second pairs malformed
 * scripts with the exact error text, and a last test parses a very long script. The tables are
 * walked with EXPECT checks, so one bad case does not hide the ones after it.
 */
#include "platform/display/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// A script and the keys it must give, in order. An empty list means the script is accepted and
// types nothing.
struct ScriptCase {
  std::string script;
  std::vector<KeyPress> keys;
};

// Writes the keys as "(ascii,scan)" pairs, so that a failed comparison prints readable numbers for
// the whole list instead of raw bytes.
std::string describe(const std::vector<KeyPress>& keys) {
  std::string text;
  for (KeyPress key : keys)
    text += "(" + std::to_string(key.ascii) + "," + std::to_string(key.scan) + ")";
  return text;
}

TEST(KeyScript, TranslatesEveryKeyName) {
  // F1 to F10 run on from 59, and Shift, Ctrl and Alt add 25, 35 and 45: {A-F1} is 59 + 45 = 104.
  // F11 and F12 lie apart at 133 and 134, where the same modifiers add 2, 4 and 6, so {C-F11} is
  // 137. Names and modifiers ignore case. A doubled opening brace types one brace, while a closing
  // brace outside a name stands for itself.
  const std::vector<ScriptCase> cases = {
      {"{Enter}", {charKey(13)}},
      {"{Esc}", {charKey(27)}},
      {"{Tab}", {charKey(9)}},
      {"{BS}", {charKey(8)}},
      {"{Up}", {extendedKey(72)}},
      {"{Down}", {extendedKey(80)}},
      {"{Left}", {extendedKey(75)}},
      {"{Right}", {extendedKey(77)}},
      {"{Home}", {extendedKey(71)}},
      {"{End}", {extendedKey(79)}},
      {"{PgUp}", {extendedKey(73)}},
      {"{PgDn}", {extendedKey(81)}},
      {"{Ins}", {extendedKey(82)}},
      {"{Del}", {extendedKey(83)}},
      {"{F1}{F2}{F3}{F4}{F5}",
       {extendedKey(59), extendedKey(60), extendedKey(61), extendedKey(62), extendedKey(63)}},
      {"{F6}{F7}{F8}{F9}{F10}",
       {extendedKey(64), extendedKey(65), extendedKey(66), extendedKey(67), extendedKey(68)}},
      {"{F11}{F12}", {extendedKey(133), extendedKey(134)}},
      {"{S-F1}{S-F10}{S-F11}{S-F12}",
       {extendedKey(84), extendedKey(93), extendedKey(135), extendedKey(136)}},
      {"{C-F1}{C-F10}{C-F11}{C-F12}",
       {extendedKey(94), extendedKey(103), extendedKey(137), extendedKey(138)}},
      {"{A-F1}{A-F10}{A-F11}{a-f12}",
       {extendedKey(104), extendedKey(113), extendedKey(139), extendedKey(140)}},
      {"{S-Tab}", {extendedKey(15)}},
      {"{A-c}{A-r}{A-C}{a-q}{A-z}",
       {extendedKey(46), extendedKey(19), extendedKey(46), extendedKey(16), extendedKey(44)}},
      {"{enter}{ESC}{pgdn}{f10}", {charKey(13), charKey(27), extendedKey(81), extendedKey(68)}},
      {"{{", {charKey('{')}},
      {"a{{b}", {charKey('a'), charKey('{'), charKey('b'), charKey('}')}},
      {"}", {charKey('}')}},
      {"R1.5 E",
       {charKey('R'), charKey('1'), charKey('.'), charKey('5'), charKey(' '), charKey('E')}},
      {"\t\x1b", {charKey(9), charKey(27)}},
      // Line breaks lay a keys file out; they are not keys.
      {"a\nb\r\n{Enter}\n", {charKey('a'), charKey('b'), charKey(13)}},
      // Non-ASCII characters stand for their code page 437 codes.
      {"\xc3\xa9\xe2\x95\x94\xc2\xb5", {charKey(0x82), charKey(0xC9), charKey(0xE6)}},
      {"\xe2\x86\x91", {charKey(24)}},  // the up arrow glyph of code 24
      {"", {}},
  };
  for (const ScriptCase& c : cases) {
    auto parsed = parseKeyScript(c.script);
    // The message after << is evaluated just when the check fails, so error() is not asked of a
    // good result.
    EXPECT_TRUE(parsed.ok()) << "script " << c.script << ": " << parsed.error();
    if (parsed.ok()) {
      EXPECT_EQ(describe(parsed.value()), describe(c.keys)) << "script " << c.script;
    }
  }
}

TEST(KeyScript, RefusesMalformedScriptsNamingThePosition) {
  // Positions start at 1 and point at the brace that opens the bad name. In "{{{Up}{Bad}" the
  // doubled brace takes 1 and 2 and {Up} takes 3 to 6, so {Bad} is at 7. A line break inside a
  // name ends it as unterminated. The NUL case passes its length of 3, since the string would
  // otherwise stop at the NUL.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"abcdef{Foo}", "key script, position 7: unknown key name {Foo}"},
      {"ab{Enter", "key script, position 3: unterminated key name {Enter"},
      {"{Ent\ner}", "key script, position 1: unterminated key name {Ent"},
      {"x{}", "key script, position 2: empty key name {}"},
      {"{F13}", "key script, position 1: unknown key name {F13}"},
      {"{S-F13}", "key script, position 1: unknown key name {S-F13}"},
      {"{X-F1}", "key script, position 1: unknown key name {X-F1}"},
      {"{S-}", "key script, position 1: unknown key name {S-}"},
      {"{F0}", "key script, position 1: unknown key name {F0}"},
      {"{F01}", "key script, position 1: unknown key name {F01}"},
      {"{A-1}", "key script, position 1: unknown key name {A-1}"},
      {"{A-}", "key script, position 1: unknown key name {A-}"},
      {"{{{Up}{Bad}", "key script, position 7: unknown key name {Bad}"},
      // Positions count characters, not bytes.
      {"\xc3\xa9\xc3\xa9{X}", "key script, position 3: unknown key name {X}"},
      {"ab\xe4\xb8\xad", "key script, position 3: character U+4E2D is not in code page 437"},
      {"a\xff", "key script, position 2: the bytes are not UTF-8 text"},
      {"a\xc3", "key script, position 2: the bytes are not UTF-8 text"},
      {"\xc0\xaf", "key script, position 1: the bytes are not UTF-8 text"},
      {std::string("a\0b", 3), "key script, position 2: a NUL character is not a key"},
  };
  for (const auto& [script, message] : cases) {
    auto parsed = parseKeyScript(script);
    EXPECT_FALSE(parsed.ok()) << "script " << script;
    if (!parsed.ok()) {
      EXPECT_EQ(parsed.error(), message) << "script " << script;
    }
  }
}

// Each key name is found without looking at the rest of the script: a long one-line script of
// names parses in a moment (a search per name to the script's end took minutes at this size).
TEST(KeyScript, ALongScriptOfNamedKeys) {
  constexpr int kCount = 200'000;
  std::string script;
  for (int i = 0; i < kCount; ++i) script += "{Home}";
  // The bad name comes last, so the parser has to get through all the good ones before it can
  // fail. They fill 200,000 * 6 = 1,200,000 characters, which puts the error at position
  // 1,200,001.
  script += "{Nope}";
  auto parsed = parseKeyScript(script);
  ASSERT_FALSE(parsed.ok());
  EXPECT_EQ(parsed.error(),
            "key script, position " + std::to_string(kCount * 6 + 1) + ": unknown key name {Nope}");
  // {Nope} is 6 characters long; cutting it off leaves nothing but valid names, one key for each.
  script.resize(script.size() - 6);
  parsed = parseKeyScript(script);
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.value().size(), static_cast<std::size_t>(kCount));
}

}  // namespace
}  // namespace platform
