// Single-line text box holding Windows-1251 bytes, drawn as Unicode glyphs.
#include "kit/text_box.h"

#include <algorithm>

#include "kit/fonts.h"
#include "kit/paint.h"
#include "platform/codepage.h"

namespace kit {
namespace {

constexpr uint32_t BlinkMs = 500;
constexpr Colour Ink{24, 24, 24, 255};
constexpr Colour FrameColour{128, 128, 128, 255};
constexpr Colour FocusFrame{40, 70, 150, 255};
constexpr Colour FullFace{255, 246, 214, 255};
constexpr Colour FullFrame{196, 120, 0, 255};
constexpr Colour FullInk{150, 110, 50, 255};
constexpr int Padding = 3;

// Picks the largest size whose line height fits within the box less two pixels. The smallest size
// is taken even when too tall, and a size that cannot be had ends the search with the best so far,
// which is null if none was found.
TTF_Font* FontFor(int height) {
    TTF_Font* best = nullptr;
    for (int size = 7; size <= 14; ++size) {
        TTF_Font* font = GetFont(size);
        if (font == nullptr) return best;
        if (TTF_FontHeight(font) > height - 2 && best != nullptr) break;
        best = font;
    }
    return best;
}

// One byte becomes one glyph, so a count of bytes, such as the cursor, is also a count of glyphs.
// A count past the end stops at the end.
std::u16string Glyphs(const std::string& bytes, size_t count) {
    std::u16string out;
    for (size_t i = 0; i < count && i < bytes.size(); ++i) {
        uint32_t c = platform::Cp1251ToUnicode(static_cast<uint8_t>(bytes[i]));
        out.push_back(static_cast<char16_t>(c));
    }
    return out;
}

}  // namespace

TextBox::TextBox(Widget* parent, int x, int y, int width, int height)
    : Widget(parent, x, y, width, height) {}

// Blink gets a bare pointer to this box, so its timer must not outlive it.
TextBox::~TextBox() {
    if (timer_ >= 0) RemoveTimer(timer_);
}

// Clears the automatic mark, so MarkTextAutomatic has to be called after this, not before. Null
// gives an empty box.
void TextBox::SetText(const char* text) {
    automatic_ = false;
    text_.clear();
    if (text != nullptr) {
        for (const char* p = text; *p != '\0' && static_cast<int>(text_.size()) < MaxChars; ++p) {
            text_.push_back(*p);
        }
    }
    cursor_ = Length();
    SetRedraw(true);
}

bool TextBox::InsertByte(uint8_t byte) {
    // Control codes and the code page's unassigned 0x98 are no text.
    if (byte < 0x20 || byte == 0x7F || byte == 0x98) return false;
    // This comes before the length check so that a full automatic name can still be typed over:
    // seven letters and a typed A leave just A, with the cursor at 1. A byte refused above leaves
    // the automatic text alone.
    if (automatic_) {
        automatic_ = false;
        text_.clear();
        cursor_ = 0;
    }
    if (Length() >= MaxChars) return false;
    text_.insert(text_.begin() + cursor_, static_cast<char>(byte));
    ++cursor_;
    cursorOn_ = true;
    SetRedraw(true);
    return true;
}

// On automatic text this removes one character and keeps the rest, which then counts as the
// player's. The mark goes even when the cursor is at the start and nothing is erased.
void TextBox::Backspace() {
    automatic_ = false;
    if (cursor_ == 0) return;
    text_.erase(text_.begin() + cursor_ - 1);
    --cursor_;
    cursorOn_ = true;
    SetRedraw(true);
}

// Editing keys are matched by symbol and count as handled even when they change nothing, such as
// Left at the start. Other keys are taken as characters, and the result is whether InsertByte
// accepted them.
bool TextBox::KeyDown(const SDL_KeyboardEvent& key) {
    const SDLKey sym = key.keysym.sym;
    const uint16_t unicode = key.keysym.unicode;
    switch (sym) {
        case SDLK_BACKSPACE:
            Backspace();
            return true;
        case SDLK_DELETE:
            if (cursor_ < Length()) {
                text_.erase(text_.begin() + cursor_);
                SetRedraw(true);
            }
            return true;
        case SDLK_LEFT:
            if (cursor_ > 0) --cursor_;
            SetRedraw(true);
            return true;
        case SDLK_RIGHT:
            if (cursor_ < Length()) ++cursor_;
            SetRedraw(true);
            return true;
        case SDLK_HOME:
            cursor_ = 0;
            SetRedraw(true);
            return true;
        case SDLK_END:
            cursor_ = Length();
            SetRedraw(true);
            return true;
        default:
            break;
    }
    // No character belongs to this key, so it is left unhandled for the caller.
    if (unicode == 0) return false;
    // The on-screen keyboard queues code-page bytes with the symbol equal to the
    // character and no scan code; everything else is Unicode from the desktop.
    if (unicode >= 0x80 && unicode <= 0xFF && static_cast<int>(sym) == unicode &&
        key.keysym.scancode == 0) {
        // Stored without conversion: 0xE0 from the on-screen keyboard already is the Cyrillic
        // small a, which the desktop sends as U+0430 and the conversion below turns into the same
        // 0xE0.
        return InsertByte(static_cast<uint8_t>(unicode));
    }
    uint8_t code = 0;
    if (!platform::UnicodeToCp1251(unicode, code)) return false;  // not in the code page
    return InsertByte(code);
}

void TextBox::PenDown(int localX, int) {
    // The cursor goes to the character boundary nearest the pen.
    TTF_Font* font = FontFor(Height());
    // Without a font nothing can be measured, and the cursor goes to the end.
    int best = Length();
    if (font != nullptr) {
        int bestDistance = 1 << 30;
        // Length() itself is included, for the boundary after the last character. Widths are
        // measured over the whole prefix, as Draw does for the cursor, so both agree on where a
        // boundary lies. On a tie the left one wins.
        for (int i = 0; i <= Length(); ++i) {
            int x = Padding + paint::TextWidth(font, Glyphs(text_, i));
            int distance = std::abs(x - localX);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
    }
    cursor_ = best;
    cursorOn_ = true;
    SetRedraw(true);
}

void TextBox::Blink(void* user) {
    auto* box = static_cast<TextBox*>(user);
    box->cursorOn_ = !box->cursorOn_;
    box->SetRedraw(true);
}

// The old timer is removed first, so gaining focus twice does not leave two of them blinking
// against each other. The cursor starts visible.
void TextBox::FocusChanged(bool gained) {
    if (timer_ >= 0) {
        RemoveTimer(timer_);
        timer_ = -1;
    }
    cursorOn_ = true;
    if (gained) timer_ = AddTimer(BlinkMs, &TextBox::Blink, this);
    SetRedraw(true);
}

void TextBox::Draw(SDL_Surface* target, int sx, int sy) {
    Colour face = BackgroundColour();
    if (face.a == 0) face = Colour{255, 255, 255, 255};
    // A full box says so: a warm face, an amber frame and "full" at its right end, so that
    // a letter more is not lost without a sign.
    const bool full = Length() >= MaxChars;
    // Being full overrides any colour set with SetColour, and the frame colour for focus too.
    if (full) face = FullFace;
    paint::Fill(target, sx, sy, Width(), Height(), face);
    paint::Frame(target, sx, sy, Width(), Height(),
                 full ? FullFrame : HasFocus() ? FocusFrame : FrameColour);
    TTF_Font* font = FontFor(Height());
    // Without a font the face and frame still appear, but no text or cursor.
    if (font == nullptr) return;
    // Drawn before the text, so where a wide name reaches the word, the name lies on top.
    if (full) {
        if (TTF_Font* small = GetFont(std::max(8, Height() / 2))) {
            const std::u16string word = u"full";
            const int x = sx + Width() - Padding - paint::TextWidth(small, word);
            paint::Text(target, small, word, x, sy + (Height() - TTF_FontHeight(small)) / 2,
                        FullInk);
        }
    }
    int textY = sy + (Height() - TTF_FontHeight(font)) / 2;
    paint::Text(target, font, Glyphs(text_, text_.size()), sx + Padding, textY, Ink);
    if (HasFocus() && cursorOn_) {
        int cx = sx + Padding + paint::TextWidth(font, Glyphs(text_, cursor_));
        paint::Fill(target, cx, sy + 2, 1, Height() - 4, Ink);
    }
}

}  // namespace kit
