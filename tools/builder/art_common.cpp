// The common art: the form background and splash, text button faces, the alert skin
// and icons, the hall of fame, the tips frame, and the button sheets of the main menu,
// the help menu and the options.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "builder.h"

namespace builder {

namespace {

using Painter = std::function<void(cairo_t*)>;

cairo_surface_t* Paint(int w, int h, const Painter& painter) {
    cairo_surface_t* s = NewSurface(w, h);
    cairo_t* cr = cairo_create(s);
    painter(cr);
    cairo_destroy(cr);
    return s;
}

// Paints over a copy of the background crop at rect, so anti-aliased edges blend into
// what lies under the picture on the screen.
cairo_surface_t* PaintOver(cairo_surface_t* background, Rect rect, const Painter& painter) {
    cairo_surface_t* s = background ? Crop(background, rect) : NewSurface(rect.w, rect.h);
    cairo_t* cr = cairo_create(s);
    painter(cr);
    cairo_destroy(cr);
    return s;
}

void DestroyAll(std::vector<cairo_surface_t*>& surfaces) {
    for (cairo_surface_t* s : surfaces) cairo_surface_destroy(s);
    surfaces.clear();
}

// An ivory die seen from above, centred at (cx, cy), turned by angle radians.
void DrawDie(cairo_t* cr, double cx, double cy, double size, int value, double angle) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    const double h = size / 2;
    SoftShadow(cr, -h, -h, size, size, size * 0.2, size * 0.08, size * 0.12, 0.45);
    RoundedRect(cr, -h, -h, size, size, size * 0.2);
    cairo_pattern_t* p =
        cairo_pattern_create_radial(-h * 0.4, -h * 0.5, size * 0.1, 0, 0, size * 0.8);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 0.99, 0.95);
    cairo_pattern_add_color_stop_rgb(p, 1, palette::IvoryShade.r, palette::IvoryShade.g,
                                     palette::IvoryShade.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, std::max(0.8, size * 0.03));
    SetColour(cr, Rgb(150, 132, 100));
    cairo_stroke(cr);
    static const int pips[7][7][2] = {{},
                                      {{0, 0}},
                                      {{-1, -1}, {1, 1}},
                                      {{-1, -1}, {0, 0}, {1, 1}},
                                      {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}},
                                      {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}},
                                      {{-1, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}}};
    const double step = size * 0.27, radius = size * 0.095;
    for (int i = 0; i < value; ++i) {
        cairo_arc(cr, pips[value][i][0] * step, pips[value][i][1] * step, radius, 0, 2 * M_PI);
        SetColour(cr, value == 1 ? Rgb(170, 30, 30) : Rgb(30, 24, 20));
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// The game's name in gold letters with a dark edge, centred on (cx, baseline).
void DrawLogo(cairo_t* cr, double cx, double baseline, double size) {
    SetFont(cr, true, size);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, "Quillomar", &ext);
    const double x = cx - ext.width / 2 - ext.x_bearing;
    cairo_save(cr);
    cairo_move_to(cr, x + 1, baseline + 2);
    cairo_text_path(cr, "Quillomar");
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
    cairo_move_to(cr, x, baseline);
    cairo_text_path(cr, "Quillomar");
    cairo_pattern_t* p = cairo_pattern_create_linear(0, baseline - size * 0.8, 0, baseline);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.95, 0.70);
    cairo_pattern_add_color_stop_rgb(p, 0.5, palette::Gold.r, palette::Gold.g, palette::Gold.b);
    cairo_pattern_add_color_stop_rgb(p, 1, palette::GoldDeep.r, palette::GoldDeep.g,
                                     palette::GoldDeep.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_line_width(cr, 1.0);
    SetColour(cr, palette::WoodDark);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A light card with a gold edge: the panels of the hall of fame, options and help menu.
void PaintCard(cairo_t* cr, double x, double y, double w, double h) {
    SoftShadow(cr, x, y, w, h, 8, 2, 3, 0.5);
    RoundedRect(cr, x, y, w, h, 8);
    SetColour(cr, palette::GoldDeep);
    cairo_fill(cr);
    RoundedRect(cr, x + 2, y + 2, w - 4, h - 4, 6);
    FillVertical(cr, y, y + h, palette::Paper, palette::Ivory);
    cairo_new_path(cr);
    cairo_set_line_width(cr, 1);
    SetColour(cr, Rgb(201, 156, 38, 0.5));
    RoundedRect(cr, x + 4.5, y + 4.5, w - 9, h - 9, 4.5);
    cairo_stroke(cr);
}

cairo_surface_t* CommonBackground() {
    cairo_surface_t* s = PaintCommonBackground();
    cairo_t* cr = cairo_create(s);
    // The inlaid line of a card table, faint enough that nothing drawn over it suffers.
    cairo_save(cr);
    cairo_translate(cr, 120, 178);
    cairo_scale(cr, 96, 118);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_set_line_width(cr, 1.5);
    SetColour(cr, Rgb(255, 220, 83, 0.16));
    cairo_stroke(cr);
    DrawLogo(cr, 120, 36, 26);
    cairo_destroy(cr);
    return s;
}

// Rest and pressed faces of the given buttons, in order, over the background.
std::vector<cairo_surface_t*> ButtonFaces(const Context& ctx, cairo_surface_t* background,
                                          int formId, const std::vector<int>& ids) {
    std::vector<cairo_surface_t*> faces;
    const FormLayout& form = Layout(ctx, formId);
    for (int id : ids) {
        const ObjectLayout* o = form.Find(id);
        if (!o) {
            Error("form %d has no object %d", formId, id);
            std::exit(1);
        }
        faces.push_back(ButtonOver(background, o->rect, o->label, false));
        faces.push_back(ButtonOver(background, o->rect, o->label, true));
    }
    return faces;
}

// ---------------------------------------------------------------------------------
// Alert skin and the tips frame

constexpr int TitleBarHeight = 24;
constexpr int BottomBarHeight = 24;
constexpr int VerticalBarWidth = 3;
constexpr int FrameTop = 3;     // wood above the title band
constexpr int FrameBottom = 2;  // wood under the bottom bar
constexpr double CornerRadius = 6;
constexpr Colour AlertBody = Rgb(255, 252, 240);

// The felt of the bottom bar, from bar row `top` down: the text buttons' faces repeat it
// around their rounded ends, so it shades only from top to bottom.
void FillBarFelt(cairo_t* cr, double width, double top) {
    cairo_rectangle(cr, 0, 0, width, BottomBarHeight);
    FillVertical(cr, -top, BottomBarHeight - top, palette::FeltLight, palette::FeltDark);
    cairo_new_path(cr);
}

// Wood in the corners outside the frame's rounded inner edge between top and bottom:
// the card's top pair when atTop, otherwise its bottom pair.
void FillFrameCorners(cairo_t* cr, double top, double bottom, bool atTop) {
    const double left = VerticalBarWidth, right = 240 - VerticalBarWidth, r = CornerRadius;
    cairo_save(cr);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
    if (atTop) {
        RoundedRect(cr, left, top, right - left, bottom - top + 2 * r, r);
    } else {
        RoundedRect(cr, left, top - 2 * r, right - left, bottom - top + 2 * r, r);
    }
    SetColour(cr, palette::WoodDark);
    cairo_fill(cr);
    cairo_restore(cr);
}

cairo_surface_t* AlertBackground() {
    return Paint(240, 320, [](cairo_t* cr) {
        cairo_rectangle(cr, 0, 0, 240, 320);
        SetColour(cr, AlertBody);
        cairo_fill(cr);
        // Wood along the top, the sides' bars continue it.
        cairo_rectangle(cr, 0, 0, 240, FrameTop);
        FillVertical(cr, 0, FrameTop, palette::WoodLight, palette::WoodDark);
        cairo_new_path(cr);
        // The title band in the buttons' gold, rounded inside the frame, so the dark
        // title reads.
        const double x = VerticalBarWidth, w = 240 - 2 * VerticalBarWidth;
        RoundedRect(cr, x, FrameTop, w, TitleBarHeight - FrameTop + 2 * CornerRadius,
                    CornerRadius);
        cairo_clip(cr);
        cairo_rectangle(cr, x, FrameTop, w, TitleBarHeight - FrameTop);
        FillVertical(cr, FrameTop, TitleBarHeight, Rgb(255, 240, 168), palette::Gold);
        cairo_new_path(cr);
        cairo_rectangle(cr, x, FrameTop, w, (TitleBarHeight - FrameTop) / 2.0);
        FillVertical(cr, FrameTop, FrameTop + (TitleBarHeight - FrameTop) / 2.0,
                     Rgb(255, 255, 255, 0.45), Rgb(255, 255, 255, 0.05));
        cairo_new_path(cr);
        cairo_reset_clip(cr);
        FillFrameCorners(cr, FrameTop, TitleBarHeight, true);
        cairo_rectangle(cr, x, TitleBarHeight - 2, w, 1);
        SetColour(cr, palette::GoldDeep);
        cairo_fill(cr);
        cairo_rectangle(cr, x, TitleBarHeight - 1, w, 1);
        SetColour(cr, palette::Wood);
        cairo_fill(cr);
        // A soft shade under the title band.
        cairo_rectangle(cr, x, TitleBarHeight, w, 6);
        FillVertical(cr, TitleBarHeight, TitleBarHeight + 6, Rgb(120, 90, 40, 0.22),
                     Rgb(120, 90, 40, 0));
        cairo_new_path(cr);
    });
}

cairo_surface_t* AlertBottomBar() {
    return Paint(240, BottomBarHeight, [](cairo_t* cr) {
        FillBarFelt(cr, 240, 0);
        // A gold line parts the ivory body from the felt.
        cairo_rectangle(cr, 0, 0, 240, 1);
        SetColour(cr, palette::GoldDeep);
        cairo_fill(cr);
        cairo_rectangle(cr, 0, 1, 240, 1);
        SetColour(cr, Rgb(0, 0, 0, 0.25));
        cairo_fill(cr);
        FillFrameCorners(cr, 0, BottomBarHeight - FrameBottom, false);
        cairo_rectangle(cr, 0, BottomBarHeight - FrameBottom, 240, FrameBottom);
        FillVertical(cr, BottomBarHeight - FrameBottom, BottomBarHeight, palette::Wood,
                     palette::WoodDark);
        cairo_new_path(cr);
    });
}

cairo_surface_t* AlertVerticalBar() {
    return Paint(VerticalBarWidth, 320, [](cairo_t* cr) {
        const Colour columns[VerticalBarWidth] = {palette::WoodDark, palette::Wood,
                                                  palette::WoodDark};
        for (int x = 0; x < VerticalBarWidth; ++x) {
            cairo_rectangle(cr, x, 0, 1, 320);
            SetColour(cr, columns[x]);
            cairo_fill(cr);
        }
    });
}

// The tips form as the skin draws it (background, bottom bar, both vertical bars), so
// the pictures on it can be drawn over what lies under them.
cairo_surface_t* TipsFrame() {
    cairo_surface_t* s = AlertBackground();
    cairo_surface_t* bottom = AlertBottomBar();
    cairo_surface_t* bar = AlertVerticalBar();
    cairo_t* cr = cairo_create(s);
    cairo_set_source_surface(cr, bottom, 0, 320 - BottomBarHeight);
    cairo_paint(cr);
    cairo_set_source_surface(cr, bar, 0, 0);
    cairo_paint(cr);
    cairo_set_source_surface(cr, bar, 240 - VerticalBarWidth, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(bottom);
    cairo_surface_destroy(bar);
    return s;
}

void PaintRoundButton(cairo_t* cr, double w, double h, bool pressed) {
    const double r = std::min(w, h) / 2 - 1.5;
    const double cx = w / 2 + (pressed ? 0.5 : 0), cy = h / 2 + (pressed ? 0.5 : 0);
    if (!pressed) {
        cairo_arc(cr, cx + 0.8, cy + 1.2, r + 0.5, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
        cairo_fill(cr);
    }
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    SetColour(cr, pressed ? palette::PressedDeep : palette::GoldDeep);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r - 1, 0, 2 * M_PI);
    if (pressed)
        FillVertical(cr, cy - r, cy + r, Rgb(190, 163, 116), palette::Pressed);
    else
        FillVertical(cr, cy - r, cy + r, Rgb(255, 240, 170), palette::Gold);
    cairo_new_path(cr);
}

void PaintArrow(cairo_t* cr, double w, double h, bool up, bool pressed) {
    PaintRoundButton(cr, w, h, pressed);
    const double cx = w / 2 + (pressed ? 0.5 : 0), cy = h / 2 + (pressed ? 0.5 : 0);
    const double s = std::min(w, h) * 0.22;
    const double d = up ? -1 : 1;
    cairo_move_to(cr, cx - s * 1.2, cy - d * s * 0.55);
    cairo_line_to(cr, cx + s * 1.2, cy - d * s * 0.55);
    cairo_line_to(cr, cx, cy + d * s * 0.9);
    cairo_close_path(cr);
    SetColour(cr, palette::Ink);
    cairo_fill(cr);
}

void PaintQuestionMark(cairo_t* cr, double w, double h, bool pressed) {
    PaintRoundButton(cr, w, h, pressed);
    SetFont(cr, true, h * 0.62);
    DrawLabel(cr, "?", Rect{pressed ? 1 : 0, pressed ? 1 : 0, int(w), int(h)}, palette::Ink,
              Align::Centre);
}

bool BuildAlertSkin(const Context& ctx) {
    cairo_surface_t* background = AlertBackground();
    cairo_surface_t* bottom = AlertBottomBar();
    cairo_surface_t* bar = AlertVerticalBar();
    bool ok = WriteIndexBitmap(ctx, 2036, background) && WriteIndexBitmap(ctx, 2035, bottom) &&
              WriteIndexBitmap(ctx, 2030, bar);
    // 2031..2034 belong to the skin record but are never drawn: small matching strips.
    for (int id = 2031; id <= 2034 && ok; ++id) {
        cairo_surface_t* spare = Crop(bar, Rect{0, 0, VerticalBarWidth, 24});
        ok = WriteIndexBitmap(ctx, id, spare);
        cairo_surface_destroy(spare);
    }
    // Help button, at the form's top right corner in the title bar, drawn over the
    // frame as the skin leaves it there.
    cairo_surface_t* frame = TipsFrame();
    const Rect help{240 - 22, 0, 22, 22};
    for (int pressed = 0; pressed < 2 && ok; ++pressed) {
        cairo_surface_t* face = PaintOver(
            frame, help, [&](cairo_t* cr) { PaintQuestionMark(cr, help.w, help.h, pressed); });
        ok = WriteIndexBitmap(ctx, 2037 + pressed, face);
        cairo_surface_destroy(face);
    }
    cairo_surface_destroy(frame);
    cairo_surface_destroy(background);
    cairo_surface_destroy(bottom);
    cairo_surface_destroy(bar);
    return ok;
}

// The help button of the start-up skin: in the top right corner of the screens drawn on
// the common background, which it blends into.
bool BuildHelpButton(const Context& ctx) {
    cairo_surface_t* background = CommonBackground();
    const Rect help{240 - 22, 0, 22, 22};
    bool ok = true;
    for (int pressed = 0; pressed < 2 && ok; ++pressed) {
        cairo_surface_t* face = PaintOver(
            background, help, [&](cairo_t* cr) { PaintQuestionMark(cr, help.w, help.h, pressed); });
        ok = WriteIndexBitmap(ctx, 2026 + pressed, face);
        cairo_surface_destroy(face);
    }
    cairo_surface_destroy(background);
    return ok;
}

// Icons by alert type, drawn left of the message on the alert body.
bool BuildAlertIcons(const Context& ctx) {
    struct Icon {
        int id;
        Colour colour;
        const char* sign;
        bool triangle;
    };
    const Icon icons[] = {
        {2021, Rgb(236, 176, 30), "!", true},  // type 1: warning
        {2022, Rgb(196, 40, 36), "!", false},  // type 3: error
        {2023, Rgb(46, 98, 190), "i", false},  // type 0: information
        {2024, Rgb(36, 128, 70), "?", false},  // type 2: question
    };
    bool ok = true;
    for (const Icon& icon : icons) {
        cairo_surface_t* s = Paint(30, 30, [&](cairo_t* cr) {
            cairo_rectangle(cr, 0, 0, 30, 30);
            SetColour(cr, AlertBody);
            cairo_fill(cr);
            if (icon.triangle) {
                cairo_move_to(cr, 15, 2.5);
                cairo_line_to(cr, 28, 27);
                cairo_line_to(cr, 2, 27);
                cairo_close_path(cr);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                cairo_set_line_width(cr, 3);
                SetColour(cr, Rgb(150, 100, 10));
                cairo_stroke_preserve(cr);
                FillVertical(cr, 2, 27, Rgb(255, 226, 110), icon.colour);
                cairo_new_path(cr);
                SetFont(cr, true, 16);
                DrawLabel(cr, icon.sign, Rect{0, 9, 30, 18}, palette::Ink, Align::Centre);
            } else {
                cairo_arc(cr, 15.5, 16, 13, 0, 2 * M_PI);
                cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
                cairo_fill(cr);
                cairo_arc(cr, 15, 15, 13, 0, 2 * M_PI);
                cairo_pattern_t* p = cairo_pattern_create_radial(11, 10, 2, 15, 15, 14);
                cairo_pattern_add_color_stop_rgb(p, 0, std::min(1.0, icon.colour.r + 0.3),
                                                 std::min(1.0, icon.colour.g + 0.3),
                                                 std::min(1.0, icon.colour.b + 0.3));
                cairo_pattern_add_color_stop_rgb(p, 1, icon.colour.r, icon.colour.g, icon.colour.b);
                cairo_set_source(cr, p);
                cairo_fill(cr);
                cairo_pattern_destroy(p);
                SetFont(cr, true, 18);
                DrawLabel(cr, icon.sign, Rect{0, 0, 30, 30}, palette::White, Align::Centre);
            }
        });
        ok = ok && WriteIndexBitmap(ctx, icon.id, s);
        cairo_surface_destroy(s);
    }
    return ok;
}

bool BuildTextButtonFaces(const Context& ctx) {
    // The faces sit inside the button's outer pixel on the alert's bottom bar (button
    // rows 1..18 are bar rows 3..20). A button copies the face's left part for its
    // width and then the face's last TextButtonEnd columns, its rounded right end, so
    // the face is as wide as the widest button and shades only from top to bottom.
    const int w = 238, h = 18;
    auto face = [&](bool pressed) {
        return Paint(w, h, [&](cairo_t* cr) {
            cairo_translate(cr, -1, -1);
            FillBarFelt(cr, w + 2, 2);
            PaintButton(cr, w + 2, h + 2, "", pressed);
        });
    };
    cairo_surface_t* rest = face(false);
    cairo_surface_t* pressed = face(true);
    const bool ok = WriteImage(ctx, DataName(69), rest) && WriteImage(ctx, DataName(68), pressed);
    cairo_surface_destroy(rest);
    cairo_surface_destroy(pressed);
    return ok;
}

bool BuildTipsButtons(const Context& ctx) {
    cairo_surface_t* frame = TipsFrame();
    const FormLayout& form = Layout(ctx, 5900);
    bool ok = true;
    const ObjectLayout* close = form.Find(5904);
    const ObjectLayout* up = form.Find(5905);
    const ObjectLayout* down = form.Find(5906);
    if (!close || !up || !down) {
        Error("form 5900 lacks its buttons");
        return false;
    }
    for (int pressed = 0; pressed < 2 && ok; ++pressed) {
        cairo_surface_t* c = ButtonOver(frame, close->rect, close->label, pressed);
        cairo_surface_t* u = PaintOver(frame, up->rect, [&](cairo_t* cr) {
            PaintArrow(cr, up->rect.w, up->rect.h, true, pressed);
        });
        cairo_surface_t* d = PaintOver(frame, down->rect, [&](cairo_t* cr) {
            PaintArrow(cr, down->rect.w, down->rect.h, false, pressed);
        });
        ok = WriteIndexBitmap(ctx, 2039 + pressed, c) && WriteIndexBitmap(ctx, 2043 + pressed, u) &&
             WriteIndexBitmap(ctx, 2041 + pressed, d);
        cairo_surface_destroy(c);
        cairo_surface_destroy(u);
        cairo_surface_destroy(d);
    }
    cairo_surface_destroy(frame);
    return ok;
}

// ---------------------------------------------------------------------------------
// Backgrounds and menus

// The start screen: the common background with a pair of dice, the cue to tap, and the
// version at the foot.
cairo_surface_t* StartScreen() {
    cairo_surface_t* s = CommonBackground();
    cairo_t* cr = cairo_create(s);
    DrawDie(cr, 96, 150, 52, 6, -0.22);
    DrawDie(cr, 148, 160, 52, 1, 0.28);
    // The cue on a gold-edged plate, as the menu's buttons are framed.
    const double x = 46, y = 222, w = 148, h = 34;
    SoftShadow(cr, x, y, w, h, 10, 1.5, 2.5, 0.5);
    RoundedRect(cr, x, y, w, h, 10);
    SetColour(cr, palette::GoldDeep);
    cairo_fill(cr);
    RoundedRect(cr, x + 2, y + 2, w - 4, h - 4, 8);
    FillVertical(cr, y, y + h, Rgb(40, 92, 58), Rgb(18, 58, 34));
    cairo_new_path(cr);
    SetFont(cr, true, 17);
    DrawLabel(cr, "Tap to start", Rect{int(x) + 1, int(y) + 2, int(w), int(h)}, Rgb(0, 0, 0, 0.5),
              Align::Centre);
    DrawLabel(cr, "Tap to start", Rect{int(x), int(y), int(w), int(h)}, palette::Gold,
              Align::Centre);
    SetFont(cr, false, 10);
    DrawLabel(cr, "or press any key", Rect{0, 258, 240, 16}, Rgb(250, 244, 226, 0.8),
              Align::Centre);
    DrawLabel(cr, "Quillomar " QUILLOMAR_VERSION, Rect{0, 298, 240, 12}, Rgb(250, 244, 226, 0.6),
              Align::Centre);
    cairo_destroy(cr);
    return s;
}

bool BuildBackgrounds(const Context& ctx) {
    cairo_surface_t* background = CommonBackground();
    bool ok = WriteImage(ctx, DataName(16), background);
    cairo_surface_destroy(background);

    cairo_surface_t* splash = PaintCommonBackground();
    cairo_t* cr = cairo_create(splash);
    DrawDie(cr, 92, 132, 46, 5, -0.25);
    DrawDie(cr, 148, 140, 46, 3, 0.3);
    DrawLogo(cr, 120, 210, 34);
    SetFont(cr, false, 11);
    DrawLabel(cr, "a dice game", Rect{0, 220, 240, 16}, palette::Ivory, Align::Centre);
    SetFont(cr, false, 10);
    DrawLabel(cr, "Loading...", Rect{0, 284, 240, 14}, Rgb(250, 244, 226, 0.75), Align::Centre);
    cairo_destroy(cr);
    ok = ok && WriteIndexBitmap(ctx, 2083, splash);
    cairo_surface_destroy(splash);

    cairo_surface_t* start = StartScreen();
    ok = ok && WriteIndexBitmap(ctx, 2028, start);
    cairo_surface_destroy(start);
    return ok;
}

bool BuildMainMenu(const Context& ctx) {
    cairo_surface_t* background = CommonBackground();
    std::vector<cairo_surface_t*> frames =
        ButtonFaces(ctx, background, 1400, {1401, 1402, 1403, 1404, 1405, 1406, 1407});
    const bool ok = WriteSheet(ctx, DataName(11), DataName(10), frames);
    DestroyAll(frames);
    cairo_surface_destroy(background);
    return ok;
}

void PaintHelpPicture(cairo_t* cr, Rect r) {
    PaintCard(cr, 0, 0, r.w, r.h);
    SetFont(cr, true, 13);
    DrawLabel(cr, "How the game goes", Rect{0, 8, r.w, 16}, palette::Wood, Align::Centre);
    cairo_set_line_width(cr, 1);
    SetColour(cr, Rgb(201, 156, 38, 0.7));
    cairo_move_to(cr, 20, 27.5);
    cairo_line_to(cr, r.w - 20, 27.5);
    cairo_stroke(cr);
    // A thrown die on the left, a kept one stepped to the right, as on the table.
    DrawDie(cr, 22, 58, 22, 6, -0.2);
    DrawDie(cr, 36, 94, 22, 2, 0.25);
    cairo_move_to(cr, 10, 94);
    cairo_line_to(cr, 21, 94);
    cairo_set_line_width(cr, 2);
    SetColour(cr, palette::GoldDeep);
    cairo_stroke(cr);
    const char* lines[] = {"Roll, then Stop.", "Tap a die to keep it:", "it steps right.",
                           "Roll throws the others.", "Then score one row."};
    SetFont(cr, false, 10);
    for (int i = 0; i < 5; ++i)
        DrawLabel(cr, lines[i], Rect{54, 36 + 16 * i, r.w - 58, 16}, palette::Ink, Align::Left);
}

bool BuildHelpMenu(const Context& ctx) {
    cairo_surface_t* background = CommonBackground();
    std::vector<cairo_surface_t*> frames = ButtonFaces(ctx, background, 1800, {1801, 1802, 1803});
    // 2015 and 2016 are spare ids of the sheet: small blank-felt frames.
    frames.push_back(Crop(background, Rect{20, 300, 8, 8}));
    frames.push_back(Crop(background, Rect{20, 300, 8, 8}));
    const Rect picture = ObjectRect(ctx, 1800, 1805);
    frames.push_back(
        PaintOver(background, picture, [&](cairo_t* cr) { PaintHelpPicture(cr, picture); }));
    const bool ok = WriteSheet(ctx, DataName(13), DataName(12), frames);
    DestroyAll(frames);
    cairo_surface_destroy(background);
    return ok;
}

void PaintOptionsPanel(const Context& ctx, cairo_t* cr, Rect panel) {
    PaintCard(cr, 0, 0, panel.w, panel.h);
    const Rect heading = ObjectRect(ctx, 1500, 1511);
    SetFont(cr, true, 13);
    DrawLabel(cr, "Options", Rect{heading.x - panel.x, heading.y - panel.y + 4, heading.w, 18},
              palette::Wood, Align::Centre);
    struct Row {
        int objectId;
        const char* title;
        const char* low;
        const char* high;
    };
    // The switches: the game draws each box (its row's first 14 pixels), the label follows.
    const std::pair<int, const char*> switches[] = {{1504, "Dice stop by themselves"},
                                                    {1505, "Computer plays at once"}};
    for (const auto& [objectId, label] : switches) {
        const Rect s = ObjectRect(ctx, 1500, objectId);
        SetFont(cr, false, 10);
        DrawLabel(cr, label, Rect{s.x - panel.x + 20, s.y - panel.y, s.w - 20, s.h}, palette::Ink,
                  Align::Left);
    }
    const Row rows[] = {{1502, "Game speed", "Slow", "Fast"}, {1503, "Volume", "Off", "Loud"}};
    for (const Row& row : rows) {
        const Rect s = ObjectRect(ctx, 1500, row.objectId);
        const int x = s.x - panel.x, y = s.y - panel.y;
        SetFont(cr, true, 11);
        DrawLabel(cr, row.title, Rect{0, y - 19, panel.w, 14}, palette::Ink, Align::Centre);
        // A recessed groove where the kit draws the slider.
        RoundedRect(cr, x - 3, y - 3, s.w + 6, s.h + 6, 5);
        SetColour(cr, Rgb(222, 208, 176));
        cairo_fill(cr);
        RoundedRect(cr, x - 2.5, y - 2.5, s.w + 5, s.h + 5, 4.5);
        cairo_set_line_width(cr, 1);
        SetColour(cr, Rgb(160, 132, 86, 0.8));
        cairo_stroke(cr);
        SetFont(cr, false, 10);
        DrawLabel(cr, row.low, Rect{8, y, x - 14, s.h}, Rgb(90, 70, 40), Align::Right);
        DrawLabel(cr, row.high, Rect{x + s.w + 6, y, panel.w - (x + s.w + 6) - 8, s.h},
                  Rgb(90, 70, 40), Align::Left);
    }
}

bool BuildOptions(const Context& ctx) {
    cairo_surface_t* background = CommonBackground();
    std::vector<cairo_surface_t*> frames = ButtonFaces(ctx, background, 1500, {1513, 1514});
    const Rect panel = ObjectRect(ctx, 1500, 1501);
    frames.push_back(
        PaintOver(background, panel, [&](cairo_t* cr) { PaintOptionsPanel(ctx, cr, panel); }));
    const bool ok = WriteSheet(ctx, DataName(9), DataName(8), frames);
    DestroyAll(frames);
    cairo_surface_destroy(background);
    return ok;
}

// ---------------------------------------------------------------------------------
// Hall of fame

constexpr int RowTop = 116;  // mark of row r at y 116 + 26 r; text from y 120 + 26 r
constexpr int RowStep = 26;
constexpr Rect RowMark{40, RowTop, 164, 20};

void PaintHallBackdrop(cairo_t* cr, Rect area) {
    PaintCard(cr, 0, 0, area.w, area.h);
    SetFont(cr, true, 15);
    DrawLabel(cr, "Hall of Fame", Rect{0, 10, area.w, 20}, palette::Wood, Align::Centre);
    cairo_set_line_width(cr, 1);
    SetColour(cr, Rgb(201, 156, 38, 0.8));
    cairo_move_to(cr, 18, 36.5);
    cairo_line_to(cr, area.w - 18, 36.5);
    cairo_stroke(cr);
    // Column headings over the fixed text columns (name 43, total 112, date 142).
    SetFont(cr, true, 9);
    const int y = 100 - area.y;
    const Colour head = Rgb(110, 62, 30);
    DrawLabel(cr, "Name", Rect{43 - area.x, y, 50, 12}, head, Align::Left);
    DrawLabel(cr, "Score", Rect{108 - area.x, y, 28, 12}, head, Align::Left);
    DrawLabel(cr, "Date", Rect{142 - area.x, y, 50, 12}, head, Align::Left);
    // Faint rules between the rows, at the same place under every row.
    SetColour(cr, Rgb(201, 156, 38, 0.35));
    for (int r = 0; r <= 6; ++r) {
        const double ly = RowTop - 3 + RowStep * r - area.y + 0.5;
        cairo_move_to(cr, 14, ly);
        cairo_line_to(cr, area.w - 14, ly);
        cairo_stroke(cr);
    }
    // Row numbers left of the marks.
    SetFont(cr, false, 9);
    for (int r = 0; r < 6; ++r) {
        DrawLabel(cr, std::to_string(r + 1) + ".",
                  Rect{0, RowTop + RowStep * r - area.y, RowMark.x - area.x - 2, 20},
                  Rgb(150, 120, 70), Align::Right);
    }
}

// Rest and pressed faces of the buttons first..last of a form, as index bitmaps from
// firstBitmap on, two a button.
bool WriteButtonFaces(const Context& ctx, cairo_surface_t* background, int formId, int first,
                      int last, int firstBitmap) {
    bool ok = true;
    for (int id = first; id <= last && ok; ++id) {
        const ObjectLayout* button = Layout(ctx, formId).Find(id);
        if (!button) return false;
        for (int pressed = 0; pressed < 2 && ok; ++pressed) {
            cairo_surface_t* face = ButtonOver(background, button->rect, button->label, pressed);
            ok = WriteIndexBitmap(ctx, firstBitmap + 2 * (id - first) + pressed, face);
            cairo_surface_destroy(face);
        }
    }
    return ok;
}

// The statistics card: its title and rule; the list and the pages are text the game
// writes on it, and the face bars it fills.
void PaintStatisticsCard(cairo_t* cr, Rect area) {
    PaintCard(cr, 0, 0, area.w, area.h);
    SetFont(cr, true, 15);
    DrawLabel(cr, "Statistics", Rect{0, 10, area.w, 20}, palette::Wood, Align::Centre);
    cairo_set_line_width(cr, 1);
    SetColour(cr, Rgb(201, 156, 38, 0.8));
    cairo_move_to(cr, 18, 36.5);
    cairo_line_to(cr, area.w - 18, 36.5);
    cairo_stroke(cr);
}

bool BuildStatistics(const Context& ctx) {
    cairo_surface_t* background = CommonBackground();
    const Rect area = ObjectRect(ctx, 1900, 1901);
    cairo_surface_t* card =
        PaintOver(background, area, [&](cairo_t* cr) { PaintStatisticsCard(cr, area); });
    bool ok = WriteIndexBitmap(ctx, 2090, card);
    ok = ok && WriteButtonFaces(ctx, background, 1900, 1902, 1904, 2091);
    cairo_surface_destroy(card);
    cairo_surface_destroy(background);
    return ok;
}

bool BuildHallOfFame(const Context& ctx) {
    cairo_surface_t* background = CommonBackground();
    const Rect area = ObjectRect(ctx, 1300, 1301);
    cairo_surface_t* backdrop =
        PaintOver(background, area, [&](cairo_t* cr) { PaintHallBackdrop(cr, area); });
    bool ok = WriteIndexBitmap(ctx, 2050, backdrop);

    // The screen with the backdrop drawn, to lay the row mark and the computer mark on.
    cairo_surface_t* screen = Crop(background, Rect{0, 0, 240, 320});
    cairo_t* cr = cairo_create(screen);
    cairo_set_source_surface(cr, backdrop, area.x, area.y);
    cairo_paint(cr);
    cairo_destroy(cr);

    cairo_surface_t* mark = PaintOver(screen, RowMark, [](cairo_t* c) {
        RoundedRect(c, 0.5, 0.5, RowMark.w - 1, RowMark.h - 1, 6);
        FillVertical(c, 0, RowMark.h, Rgb(255, 238, 160), Rgb(255, 214, 96));
        cairo_set_line_width(c, 1);
        SetColour(c, palette::GoldDeep);
        cairo_stroke(c);
    });
    ok = ok && WriteIndexBitmap(ctx, 2049, mark);

    // The computer mark sits at (100, y + 1) on a row, over the plain card or the yellow
    // row mark, and on the players card of the game table: a crisp chip drawn on
    // nothing, so that what lies under it shows round it.
    cairo_surface_t* chip = NewSurface(10, 10);
    {
        cairo_t* c = cairo_create(chip);
        cairo_set_antialias(c, CAIRO_ANTIALIAS_NONE);
        // A chip: dark rim, blue body, a light core, three pins above and below.
        SetColour(c, Rgb(20, 40, 90));
        cairo_rectangle(c, 1, 1, 8, 8);
        for (int i = 0; i < 3; ++i) {
            cairo_rectangle(c, 2 + 2 * i, 0, 1, 1);
            cairo_rectangle(c, 2 + 2 * i, 9, 1, 1);
        }
        cairo_fill(c);
        SetColour(c, Rgb(46, 98, 190));
        cairo_rectangle(c, 2, 2, 6, 6);
        cairo_fill(c);
        SetColour(c, palette::NameStrip);
        cairo_rectangle(c, 4, 4, 2, 2);
        cairo_fill(c);
        cairo_destroy(c);
    }
    ok = ok && WriteIndexBitmap(ctx, 2020, chip);
    // A person's game played with hints: a small light bulb in the computer mark's place.
    cairo_surface_t* bulb = NewSurface(10, 12);
    {
        cairo_t* c = cairo_create(bulb);
        cairo_new_path(c);
        cairo_arc(c, 5, 4.5, 4, M_PI * 0.8, M_PI * 2.2);
        cairo_line_to(c, 7, 9);
        cairo_line_to(c, 3, 9);
        cairo_close_path(c);
        SetColour(c, Rgb(246, 204, 60));
        cairo_fill_preserve(c);
        cairo_set_line_width(c, 1);
        SetColour(c, Rgb(90, 60, 20));
        cairo_stroke(c);
        cairo_rectangle(c, 3, 10, 4, 2);
        cairo_fill(c);
        cairo_destroy(c);
    }
    ok = ok && WriteIndexBitmap(ctx, 2246, bulb);
    cairo_surface_destroy(bulb);

    ok = ok && WriteButtonFaces(ctx, background, 1300, 1302, 1304, 2084);
    cairo_surface_destroy(chip);
    cairo_surface_destroy(mark);
    cairo_surface_destroy(screen);
    cairo_surface_destroy(backdrop);
    cairo_surface_destroy(background);
    return ok;
}

}  // namespace

BUILDER_STEP("20-backgrounds", BuildBackgrounds);
BUILDER_STEP("20-text-button-faces", BuildTextButtonFaces);
BUILDER_STEP("20-alert-skin", BuildAlertSkin);
BUILDER_STEP("20-alert-icons", BuildAlertIcons);
BUILDER_STEP("20-help-button", BuildHelpButton);
BUILDER_STEP("20-tips-buttons", BuildTipsButtons);
BUILDER_STEP("30-main-menu", BuildMainMenu);
BUILDER_STEP("30-help-menu", BuildHelpMenu);
BUILDER_STEP("30-options", BuildOptions);
BUILDER_STEP("30-hall-of-fame", BuildHallOfFame);
BUILDER_STEP("30-statistics", BuildStatistics);

}  // namespace builder
