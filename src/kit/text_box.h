// Single-line text box: Windows-1251 bytes typed on the desktop or queued as key events.
#pragma once

#include <string>

#include "kit/kit.h"

namespace kit {

class TextBox : public Widget {
public:
    // The name field of a seat holds 7 characters; an eighth is refused.
    static constexpr int MaxChars = 7;

    TextBox(Widget* parent, int x, int y, int width, int height);
    ~TextBox() override;

    // Code-page bytes; anything past MaxChars is cut off.
    void SetText(const char* text);
    // The text now held is the program's choice (a computer seat's own name), not the
    // player's: the first character typed replaces it whole. Any other change of the
    // text makes it the player's.
    void MarkTextAutomatic() { automatic_ = true; }
    bool TextAutomatic() const { return automatic_; }
    const char* GetText() const { return text_.c_str(); }
    int Length() const { return static_cast<int>(text_.size()); }
    int Cursor() const { return cursor_; }

    // 255, 255, 255 alpha 0 is the plain look: a white box with a thin frame.
    void SetColour(Colour colour) { SetBackgroundColour(colour); }

    // Inserts one code-page byte at the cursor; false when refused (full, or not printable).
    bool InsertByte(uint8_t byte);
    void Backspace();

    bool AcceptsFocus() const override { return true; }
    void Draw(SDL_Surface* target, int sx, int sy) override;

protected:
    void PenDown(int localX, int localY) override;
    bool KeyDown(const SDL_KeyboardEvent& key) override;
    void FocusChanged(bool gained) override;

private:
    static void Blink(void* user);
    std::string text_;
    int cursor_ = 0;
    bool cursorOn_ = true;
    bool automatic_ = false;
    int timer_ = -1;
};

}  // namespace kit
