// The dialog windows both programs draw: a framed window with its shadow, the message window
// that waits for a key and gives the page back as it was, and the reader of a Y/N question.
#pragma once

#include <string_view>

#include "screenkit/screenkit.h"

namespace screenkit {

// Where a window stands on the page, in rows and columns from 1.
struct WindowFrame {
  int top, left, bottom, right;
};

// A box of `boxStyle` in `attribute` with its interior cleared to it, and a dark grey shadow
// (attributes only) below and to the right.
void showWindow(ScreenKit& kit, WindowFrame frame, int attribute, int boxStyle = 2);

// How a program's message window looks.
struct MessageWindowLook {
  int top = 10;        // row of the window's top edge
  int boxStyle = 2;    // drawBox style of the frame
  int attribute = 79;  // white on red
  std::string_view prompt = "Press any key to return.";
  bool hideCursor = false;  // hide the cursor while the window waits, restore it after
};

// A message the user must see: broken at blanks into at most three lines of 70 characters,
// centred in a window of `look` over the page, with the prompt below. Waits for a key, then
// gives the page back as it was.
void showMessageWindow(ScreenKit& kit, std::string_view message, const MessageWindowLook& look);

// Reads keys until Y (true) or N (false); the keys typed ahead are dropped first.
bool answeredYes(ScreenKit& kit);

}  // namespace screenkit
