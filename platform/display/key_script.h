// Key scripts: the keys of a session written as text, for tests and for users who script.
#pragma once

#include <string_view>
#include <vector>

#include "platform/core/keys.h"
#include "platform/core/result.h"

namespace platform {

// A character stands for itself (UTF-8; a non-ASCII character for its code page 437 code);
// braces name the other keys: {Enter} {Esc} {Tab} {BS} {Up} {Down} {Left} {Right} {Home} {End}
// {PgUp} {PgDn} {Ins} {Del} {F1}..{F12} {S-Tab}, {A-<letter>} for Alt with a letter, and
// {S-F1}, {C-F1}, {A-F1} ... for Shift, Ctrl and Alt with a function key, names in any case. "{{"
// is a "{", a lone "}" stands for itself. Line breaks (LF, CR) only lay the script out, so that a
// keys file may span lines; Enter is {Enter}. Errors name the 1-based character position: "key
// script, position 7: unknown key name {Foo}".
Result<std::vector<KeyPress>> parseKeyScript(std::string_view script);

}  // namespace platform
