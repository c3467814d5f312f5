// The tips viewer: a page of rich help text over the current screen, with a scroll bar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/event.h"

namespace kit {
class RichText;
class ScrollBar;
}  // namespace kit

namespace screens {

void ShowTips(uint16_t helpId);
// ShowTips under the alert skin; the current skin is put back afterwards.
void ShowTipsSkinned(uint16_t helpId);
bool TipsHandler(runtime::Event& event);
void ScrollTipsView(kit::ScrollBar* bar);

// The data file of a help id: 25 and 24 for the help menu's texts, 26, 22, 71 and 23 for
// the player setup, the hall of fame, the options and the start screen, 21 for any other
// (the main menu).
int TipsFileNumber(uint16_t helpId);
// Reads a tips file (gzip of a 4-byte LE length and the document). Gives the bytes that
// are there, at most the stated length; false (and nothing) when the file is missing,
// damaged or states an impossible length.
bool ReadTipsFile(const char* path, std::vector<char>* text);
// The same over the decompressed bytes already in memory.
bool ParseTipsData(const uint8_t* data, size_t size, std::vector<char>* text);

// Shows the viewer's widgets with the text loaded and the scroll bar at the top, creating
// them on first use (a text that cannot be read leaves the view empty).
void LoadTipsWidgets(const char* text, size_t size);

// The viewer's widgets, null until it first opens.
kit::RichText* TipsView();
kit::ScrollBar* TipsScrollBar();

}  // namespace screens
