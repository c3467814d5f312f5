// Rich-text view: lays a document out in lines at the view's width and draws it from an offset.
#include "kit/rich_text.h"

#include <algorithm>
#include <cmath>

#include "kit/fonts.h"
#include "kit/paint.h"
#include "kit/scroll_bar.h"

namespace kit {
namespace {

constexpr int Padding = 4;
constexpr int TabWidth = 24;
// Documents taller than this are drawn piece by piece instead of from one cached picture.
constexpr int MaxCachedHeight = 8192;

int PixelSize(const rtf::Style& style) {
    return std::clamp(style.halfPoints / 2, 6, 72);
}

TTF_Font* FontOf(const rtf::Style& style) {
    int ttfStyle = TTF_STYLE_NORMAL;
    if (style.bold) ttfStyle |= TTF_STYLE_BOLD;
    if (style.italic) ttfStyle |= TTF_STYLE_ITALIC;
    if (style.underline) ttfStyle |= TTF_STYLE_UNDERLINE;
    return GetFont(PixelSize(style), ttfStyle);
}

enum class AtomKind { Word, Space, Tab, Break };

struct Atom {
    AtomKind kind;
    size_t run;
    std::u32string text;
};

// Splits a paragraph's runs into words, spaces, tabs and line breaks.
std::vector<Atom> Atoms(const rtf::Paragraph& para) {
    std::vector<Atom> atoms;
    for (size_t r = 0; r < para.runs.size(); ++r) {
        for (char32_t c : para.runs[r].text) {
            AtomKind kind = c == ' ' || c == 0xA0 ? AtomKind::Space
                            : c == '\t'           ? AtomKind::Tab
                            : c == '\n'           ? AtomKind::Break
                                                  : AtomKind::Word;
            if (kind == AtomKind::Space && c == 0xA0) kind = AtomKind::Word;
            bool join = !atoms.empty() && atoms.back().run == r && atoms.back().kind == kind &&
                        (kind == AtomKind::Word || kind == AtomKind::Space);
            if (join) {
                atoms.back().text.push_back(c);
            } else {
                atoms.push_back(Atom{kind, r, std::u32string(1, c)});
            }
        }
    }
    return atoms;
}

int RunWidth(const rtf::Paragraph& para, size_t run, const std::u32string& text) {
    return paint::TextWidth(FontOf(para.runs[run].style), paint::ToUtf16(text));
}

}  // namespace

RichText::RichText(Widget* parent, int x, int y, int width, int height)
    : Widget(parent, x, y, width, height) {}

RichText::~RichText() {
    ReleaseCache();
}

void RichText::ReleaseCache() {
    if (cache_ != nullptr) SDL_FreeSurface(cache_);
    cache_ = nullptr;
}

void RichText::Clear() {
    document_.paragraphs.clear();
    layout_ = Layout{};
    offset_ = 0;
    ReleaseCache();
    SetRedraw(true);
}

bool RichText::LoadRtf(const void* data, size_t size) {
    Clear();
    if (data == nullptr) return false;
    return rtf::Parse(static_cast<const char*>(data), size, &document_);
}

int RichText::GetDocumentHeight(int width) {
    return LayOut(width).height;
}

bool RichText::Wheel(int steps) {
    if (scroller_ == nullptr || !scroller_->IsShown()) return false;
    scroller_->SetValue(scroller_->GetValue() + steps);
    return true;
}

void RichText::SetOffset(double offset) {
    if (!std::isfinite(offset)) offset = 0;
    if (offset != offset_) SetRedraw(true);
    offset_ = offset;
}

const RichText::Layout& RichText::LayOut(int width) {
    if (layout_.width == width) return layout_;
    ReleaseCache();
    layout_ = Layout{};
    layout_.width = width;
    const int right = std::max(1, width - 2 * Padding);
    int y = Padding;
    for (size_t p = 0; p < document_.paragraphs.size(); ++p) {
        const rtf::Paragraph& para = document_.paragraphs[p];
        std::vector<Atom> atoms = Atoms(para);
        rtf::Style defaultStyle = para.runs.empty() ? rtf::Style{} : para.runs.front().style;

        size_t lineStart = layout_.pieces.size();
        int x = 0;
        int ascent = 0;
        int skip = 0;
        auto note = [&](const rtf::Style& style) {
            TTF_Font* font = FontOf(style);
            if (font == nullptr) return;
            ascent = std::max(ascent, TTF_FontAscent(font));
            skip = std::max(skip, TTF_FontLineSkip(font));
        };
        auto endLine = [&]() {
            if (skip == 0) note(defaultStyle);
            if (skip == 0) skip = PixelSize(defaultStyle) + 2;
            // trailing spaces do not count for alignment
            int used = 0;
            for (size_t i = lineStart; i < layout_.pieces.size(); ++i) {
                const Piece& piece = layout_.pieces[i];
                bool blank = std::all_of(piece.text.begin(), piece.text.end(),
                                         [](char32_t c) { return c == ' '; });
                if (!blank) {
                    used = std::max(used, piece.x + RunWidth(para, piece.run, piece.text));
                }
            }
            int shift = para.align == rtf::Align::Centre  ? (right - used) / 2
                        : para.align == rtf::Align::Right ? right - used
                                                          : 0;
            shift = std::max(0, shift);
            for (size_t i = lineStart; i < layout_.pieces.size(); ++i) {
                Piece& piece = layout_.pieces[i];
                TTF_Font* font = FontOf(para.runs[piece.run].style);
                int own = font != nullptr ? TTF_FontAscent(font) : ascent;
                piece.x += Padding + shift;
                piece.baseline = y + ascent;
                piece.y = y + ascent - own;
            }
            y += skip;
            x = 0;
            ascent = 0;
            skip = 0;
            lineStart = layout_.pieces.size();
        };
        auto place = [&](size_t run, const std::u32string& text, int w) {
            Piece piece{x, 0, 0, run, p, text};
            layout_.pieces.push_back(std::move(piece));
            note(para.runs[run].style);
            x += w;
        };

        for (size_t i = 0; i < atoms.size(); ++i) {
            const Atom& atom = atoms[i];
            switch (atom.kind) {
                case AtomKind::Break:
                    endLine();
                    break;
                case AtomKind::Tab:
                    x = (x / TabWidth + 1) * TabWidth;
                    if (x > right) endLine();
                    break;
                case AtomKind::Space:
                    if (x == 0) break;  // no spaces at the start of a wrapped line
                    place(atom.run, atom.text, RunWidth(para, atom.run, atom.text));
                    break;
                case AtomKind::Word: {
                    // Pieces of one word in different styles ("game" bold, then ".") stay
                    // together on a line.
                    size_t last = i;
                    int whole = RunWidth(para, atom.run, atom.text);
                    while (last + 1 < atoms.size() && atoms[last + 1].kind == AtomKind::Word) {
                        ++last;
                        whole += RunWidth(para, atoms[last].run, atoms[last].text);
                    }
                    if (x > 0 && x + whole > right) endLine();
                    for (size_t k = i; k <= last; ++k) {
                        const Atom& part = atoms[k];
                        int w = RunWidth(para, part.run, part.text);
                        if (x + w <= right) {
                            place(part.run, part.text, w);
                            continue;
                        }
                        // a word wider than the view is cut where it has to be
                        std::u32string piece;
                        for (char32_t c : part.text) {
                            std::u32string next = piece + c;
                            if (!piece.empty() && x + RunWidth(para, part.run, next) > right) {
                                place(part.run, piece, RunWidth(para, part.run, piece));
                                endLine();
                                piece.clear();
                                next = std::u32string(1, c);
                            } else if (piece.empty() && x > 0 &&
                                       x + RunWidth(para, part.run, next) > right) {
                                endLine();
                            }
                            piece = next;
                        }
                        if (!piece.empty()) place(part.run, piece, RunWidth(para, part.run, piece));
                    }
                    i = last;
                    break;
                }
            }
        }
        endLine();
    }
    layout_.height = document_.paragraphs.empty() ? 0 : y + Padding;
    return layout_;
}

void RichText::Draw(SDL_Surface* target, int sx, int sy) {
    Widget::Draw(target, sx, sy);
    const Layout& layout = LayOut(Width());
    if (layout.pieces.empty()) return;
    int top = static_cast<int>(std::floor(offset_));
    auto drawPieces = [&](SDL_Surface* onto, int dx, int dy, int from, int to) {
        for (const Piece& piece : layout.pieces) {
            const rtf::Run& run = document_.paragraphs[piece.paragraph].runs[piece.run];
            TTF_Font* font = FontOf(run.style);
            int h = font != nullptr ? TTF_FontHeight(font) : 0;
            if (piece.y + h < from || piece.y > to) continue;
            paint::Text(onto, font, paint::ToUtf16(piece.text), dx + piece.x, dy + piece.y,
                        Colour{run.style.red, run.style.green, run.style.blue, 255});
        }
    };
    // Text blended onto a transparent picture would lose its alpha: only an opaque view
    // keeps the laid-out document as one picture.
    if (layout.height > MaxCachedHeight || BackgroundColour().a != 255) {
        drawPieces(target, sx, sy - top, top, top + Height());
        return;
    }
    Colour bg = BackgroundColour();
    if (cache_ != nullptr &&
        (cacheColour_.r != bg.r || cacheColour_.g != bg.g || cacheColour_.b != bg.b ||
         cache_->format->BitsPerPixel != target->format->BitsPerPixel)) {
        ReleaseCache();
    }
    if (cache_ == nullptr) {
        const SDL_PixelFormat* f = target->format;
        cache_ = SDL_CreateRGBSurface(SDL_SWSURFACE, Width(), std::max(1, layout.height),
                                      f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, 0);
        if (cache_ == nullptr) return;
        cacheColour_ = bg;
        SDL_FillRect(cache_, nullptr, SDL_MapRGB(cache_->format, bg.r, bg.g, bg.b));
        drawPieces(cache_, 0, 0, 0, layout.height);
    }
    SDL_Rect from{0, static_cast<Sint16>(std::clamp(top, -32768, 32767)),
                  static_cast<Uint16>(Width()), static_cast<Uint16>(Height())};
    if (top < 0) {
        from.y = 0;
        sy -= top;
    }
    SDL_Rect at{static_cast<Sint16>(sx), static_cast<Sint16>(sy), 0, 0};
    SDL_BlitSurface(cache_, &from, target, &at);
}

}  // namespace kit
