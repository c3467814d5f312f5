// Pictures of the game table: the background (data file 20), the button sheet (18, 19)
// and the cells, markers, pointers, results panel and button-column cover of the index.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "art_game.h"
#include "builder.h"

namespace builder::table_art {

namespace {

// Objects of the game table form.
constexpr int RollId = 1006, StopId = 1007, NextId = 1008, UndoId = 1009;
// Index i = id - 1010 (0..14) ties together a combination's button, its entry in CombinationNames
// and its score cell 1060 + i, so the three runs must keep the same order.
constexpr int FirstCombinationId = 1010, LastCombinationId = 1024;
constexpr int NextSheetId = 1025, PreviousSheetId = 1026, MenuId = 1027, HelpId = 1036;
constexpr int HintId = 1099;  // beyond the sheet of 3084..3127: index bitmaps 3270, 3271
constexpr int SheetAreaId = 1029, PlayersPanelId = 1030, ResultsPanelId = 1031;
constexpr int RollsLeftId = 1035;
constexpr int TotalCellId = 1051, FirstScoreCellId = 1060;
constexpr int UpperCellId = 1080, BalanceCellId = 1081, BonusCellId = 1082;
constexpr int FirstNameId = 1085, FirstTotalId = 1090, FirstMarkerId = 1095;
constexpr int FirstDieId = 1001, LastDieId = 1005;
// Works out to 14. PaintTray widens the tray by this much so that dice moved to the kept column
// still lie inside it.
constexpr int KeptShift = 141 - 127;

// Fixed by the game: the name strip and the button-column cover.
constexpr Rect NameArea{24, 305, 78, 12};
// Runs from x 185 to the right edge of the 240-pixel screen. PaintButtonColumn and ColumnCover
// both derive their wooden or green panel from it, so a change here moves both together.
constexpr Rect CoverArea{185, 0, 55, 221};
constexpr int BottomStripTop = 300;
// The rolls counter's plaque reaches 3 pixels past the counter's cell, so the number
// the game right-aligns in the cell keeps clear of the plaque's edge.
constexpr int PlaqueMargin = 3;

constexpr Colour CellBorder = Rgb(186, 170, 138);
constexpr Colour CellFace = Rgb(255, 255, 255);
constexpr Colour RowTint = Rgb(247, 240, 222);
constexpr Colour PrintedInk = Rgb(96, 74, 50);
constexpr Colour Rule = Rgb(160, 136, 100);

Rect ObjectOf(const Context& ctx, int id) {
    return ObjectRect(ctx, GameTableForm, id);
}

// Smallest rectangle holding both, gap included: {0, 0, 10, 10} and {20, 5, 10, 10} give {0, 0,
// 30, 15}. An empty Rect at the origin would still count and pull the result to (0, 0), so start a
// running union from a real object.
Rect Union(Rect a, Rect b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// Chooses a font that fits the text into maxWidth: narrower letters first, then smaller.
void FitFont(cairo_t* cr, const std::string& text, bool bold, double size, double maxWidth) {
    // The result is the font left set on cr, so the label must be drawn before another font is
    // chosen. From 9.5 the sizes go 9.5, 9.0 and so on to 6.5, with five widths tried at each. If
    // even the last does not fit, that narrowest, smallest font stays set and the text overruns
    // maxWidth.
    for (double s = size; s >= 6.5; s -= 0.5) {
        for (double squeeze = 1.0; squeeze >= 0.84; squeeze -= 0.04) {
            SetFont(cr, bold, s);
            cairo_matrix_t m;
            // The font matrix replaces the size as a whole, so s has to be in both factors;
            // squeeze acts on the horizontal one alone and keeps the letter height.
            cairo_matrix_init_scale(&m, s * squeeze, s);
            cairo_set_font_matrix(cr, &m);
            cairo_text_extents_t ext;
            cairo_text_extents(cr, text.c_str(), &ext);
            // The advance is compared rather than the ink width, since it is the distance the pen
            // travels and includes the space at both ends of the text.
            if (ext.x_advance <= maxWidth) return;
        }
    }
}

// A one-pixel line is centred on its path. The half-pixel inset makes it cover whole pixels, the
// outermost ones inside r, instead of smearing over two rows at half strength.
void StrokeRect(cairo_t* cr, Rect r, Colour c) {
    cairo_set_line_width(cr, 1);
    SetColour(cr, c);
    cairo_rectangle(cr, r.x + 0.5, r.y + 0.5, r.w - 1, r.h - 1);
    cairo_stroke(cr);
}

void FillRect(cairo_t* cr, Rect r, Colour c) {
    SetColour(cr, c);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_fill(cr);
}

// A score cell as the sheet prints it and as bitmap 2214 redraws it.
void PaintCell(cairo_t* cr, Rect r) {
    // The fill covers r to its edges and the border lies inside r, so the border has to come
    // second or it would be wiped out.
    FillRect(cr, r, CellFace);
    StrokeRect(cr, r, CellBorder);
}

// A paper card lying on the felt.
void PaintCard(cairo_t* cr, Rect r) {
    // The shadow goes down first so that the paper hides its inner part. The outline then reuses
    // the path kept by cairo_fill_preserve; it is centred on the edge of r, so half of it falls
    // outside.
    SoftShadow(cr, r.x, r.y, r.w, r.h, 3, 1.5, 2.5, 0.45);
    RoundedRect(cr, r.x, r.y, r.w, r.h, 3);
    SetColour(cr, palette::Paper);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    SetColour(cr, Rgb(120, 96, 60, 0.55));
    cairo_stroke(cr);
}

// A recess in wood or felt where a button sits when it is shown.
void PaintSlot(cairo_t* cr, Rect r) {
    // The corner radius is a third of the height, capped at 6: a slot 12 high gets 4, one 30 high
    // gets 6.
    RoundedRect(cr, r.x + 0.5, r.y + 0.5, r.w - 1, r.h - 1, std::min(6.0, r.h / 3.0));
    SetColour(cr, Rgb(0, 0, 0, 0.22));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    SetColour(cr, Rgb(0, 0, 0, 0.35));
    cairo_stroke(cr);
    // A faint light line along the lower edge makes the dark patch read as sunk in rather than
    // printed on.
    RoundedRect(cr, r.x + 1.5, r.y + r.h - 1.5, r.w - 3, 1, 0.5);
    SetColour(cr, Rgb(255, 255, 255, 0.10));
    cairo_fill(cr);
}

// Indexed by id - FirstCombinationId. The first six are the upper section; PaintScoreSheet takes
// entry 6, "Pair", as the start of the lower one. These are fallbacks for the printed names and
// the button faces alike, used where the layout has no label.
const char* const CombinationNames[15] = {
    "Ones",           "Twos",           "Threes",     "Fours",       "Fives",
    "Sixes",          "Pair",           "Two pairs",  "3 of a kind", "4 of a kind",
    "Small straight", "Large straight", "Full house", "Chance",      "General"};

// The layout's label wins; the fallback serves both when the form lacks the object and when its
// label is empty.
std::string LabelOf(const Context& ctx, int id, const std::string& fallback) {
    const ObjectLayout* o = Layout(ctx, GameTableForm).Find(id);
    return o && !o->label.empty() ? o->label : fallback;
}

void PaintScoreSheet(const Context& ctx, cairo_t* cr) {
    const Rect sheet = ObjectOf(ctx, SheetAreaId);
    PaintCard(cr, sheet);
    // The tints and bands below span the full sheet width, so they are clipped to the card less
    // one pixel; otherwise they would paint over its outline and rounded corners.
    cairo_save(cr);
    RoundedRect(cr, sheet.x + 1, sheet.y + 1, sheet.w - 2, sheet.h - 2, 2);
    cairo_clip(cr);

    // Alternate rows tinted across the whole width of the card, like a printed pad.
    for (int i = 0; i < 15; ++i) {
        // Rows take their place from the combination buttons, not from a fixed pitch, so the tint
        // follows the layout. Odd i is tinted, beginning with "Twos".
        const Rect b = ObjectOf(ctx, FirstCombinationId + i);
        if (i % 2 == 1) FillRect(cr, Rect{sheet.x, b.y, sheet.w, b.h}, RowTint);
    }
    const Rect upperLast = ObjectOf(ctx, FirstCombinationId + 5);
    const Rect lowerFirst = ObjectOf(ctx, FirstCombinationId + 6);
    const Rect lowerLast = ObjectOf(ctx, LastCombinationId);
    const Rect balance = ObjectOf(ctx, BalanceCellId);
    const Rect upper = ObjectOf(ctx, UpperCellId);
    const Rect total = ObjectOf(ctx, TotalCellId);
    const int nameX = ObjectOf(ctx, FirstCombinationId).x;

    // The upper section's sums on a band of their own, the grand total at the foot.
    const int bandTop = std::min(balance.y, ObjectOf(ctx, BonusCellId).y) - 1;
    // The band starts one pixel above the higher of the balance and bonus cells and ends one pixel
    // below the upper total. It is painted after the row tints so that it covers them where they
    // meet.
    FillRect(cr, Rect{sheet.x, bandTop, sheet.w, upper.y + upper.h + 1 - bandTop},
             Rgb(236, 228, 206));
    // Starts two pixels above the total cell and reaches the foot of the sheet; the clip trims it
    // to the card's rounded corners.
    FillRect(cr, Rect{sheet.x, total.y - 2, sheet.w, sheet.y + sheet.h - total.y + 2},
             Rgb(232, 222, 196));
    cairo_set_line_width(cr, 1);
    SetColour(cr, Rule);
    // Three rules, each midway in the gap between two blocks. The floor and the added half put the
    // line on one whole pixel row: for a gap from 80 to 85 the first formula gives 83, and the
    // rule is drawn at 83.5.
    for (double y : {(upperLast.y + upperLast.h + bandTop) / 2.0 + 0.5,
                     (upper.y + upper.h + lowerFirst.y) / 2.0 + 0.5,
                     (lowerLast.y + lowerLast.h + total.y) / 2.0 - 0.5}) {
        cairo_move_to(cr, sheet.x + 2, std::floor(y) + 0.5);
        cairo_line_to(cr, sheet.x + sheet.w - 2, std::floor(y) + 0.5);
        cairo_stroke(cr);
    }
    // Lifts the card's clip before the names and cells are drawn, and brings back the earlier
    // colour and line width.
    cairo_restore(cr);

    // Combination names where their buttons stand, readable when a button is hidden.
    for (int i = 0; i < 15; ++i) {
        const int id = FirstCombinationId + i;
        const Rect b = ObjectOf(ctx, id);
        const std::string name = LabelOf(ctx, id, CombinationNames[i]);
        // The fitted width equals the width of the label box on the next line, three pixels in
        // from either side of the button; change them together.
        FitFont(cr, name, false, 9.5, b.w - 6);
        DrawLabel(cr, name, Rect{b.x + 3, b.y, b.w - 6, b.h}, PrintedInk, Align::Left);
        PaintCell(cr, ObjectOf(ctx, FirstScoreCellId + i));
    }
    struct Sum {
        int cell;
        const char* label;
        bool bold;
    };
    // The sums have no buttons of their own, so their labels are fixed here and start at the x of
    // the combination names. The room for a label ends at the left edge of its cell.
    for (const Sum& s : {Sum{BalanceCellId, "Balance", false}, Sum{BonusCellId, "Bonus", false},
                         Sum{UpperCellId, "Upper total", false}, Sum{TotalCellId, "Total", true}}) {
        const Rect c = ObjectOf(ctx, s.cell);
        FitFont(cr, s.label, s.bold, s.bold ? 11 : 9.5, c.x - nameX - 4);
        DrawLabel(cr, s.label, Rect{nameX + 3, c.y, c.x - nameX - 6, c.h},
                  s.bold ? palette::Ink : PrintedInk, Align::Left);
        PaintCell(cr, c);
    }
}

void PaintTray(const Context& ctx, cairo_t* cr) {
    // Seeded with the first die so that the union does not begin at the screen's origin; the loop
    // then takes that die once more, which changes nothing.
    Rect dice = ObjectOf(ctx, FirstDieId);
    for (int id = FirstDieId; id <= LastDieId; ++id) dice = Union(dice, ObjectOf(ctx, id));
    // The kept column lies 14 pixels right of the thrown one.
    dice.w += KeptShift;
    // Leaves three pixels of tray around the dice, and the rim adds two more, so the woodwork
    // reaches five pixels beyond the dice objects.
    const Rect inner{dice.x - 3, dice.y - 3, dice.w + 6, dice.h + 6};
    const Rect rim{inner.x - 2, inner.y - 2, inner.w + 4, inner.h + 4};
    SoftShadow(cr, rim.x, rim.y, rim.w, rim.h, 4, 1.5, 2.5, 0.5);
    RoundedRect(cr, rim.x, rim.y, rim.w, rim.h, 4);
    FillVertical(cr, rim.y, rim.y + rim.h, palette::WoodLight, palette::WoodDark);
    // The rim's path is still current after FillVertical, as other callers stroke it afterwards.
    // It is dropped here so that the tray colour cannot fill the rim as well.
    cairo_new_path(cr);
    RoundedRect(cr, inner.x, inner.y, inner.w, inner.h, 2.5);
    SetColour(cr, TrayColour);
    cairo_fill(cr);
    // An inner shadow under the rim, kept clear of where the dice stand.
    cairo_save(cr);
    RoundedRect(cr, inner.x, inner.y, inner.w, inner.h, 2.5);
    cairo_clip(cr);
    // Three one-pixel steps along the top and left edges, with opacity 0.22, 0.15 and 0.08. They
    // use up just the three-pixel margin around the dice. Row and column share one path per step,
    // so their common corner pixel is not darkened twice.
    for (int i = 0; i < 3; ++i) {
        SetColour(cr, Rgb(0, 0, 0, 0.22 - 0.07 * i));
        cairo_rectangle(cr, inner.x, inner.y + i, inner.w, 1);
        cairo_rectangle(cr, inner.x + i, inner.y, 1, inner.h);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void PaintButtonColumn(const Context& ctx, cairo_t* cr) {
    // Roll, stop and next share one slot, so the recess is the union of their rectangles and fits
    // whichever of them is shown.
    const Rect main =
        Union(ObjectOf(ctx, RollId), Union(ObjectOf(ctx, StopId), ObjectOf(ctx, NextId)));
    const Rect undo = ObjectOf(ctx, UndoId);
    // Comes to {191, 1, 48, 219}. ColumnCover paints the same panel as {6, 1, 48, 219} inside its
    // bitmap, so the cover lands exactly on the wood; keep the two insets equal.
    const Rect panel{CoverArea.x + 6, CoverArea.y + 1, CoverArea.w - 7, CoverArea.h - 2};
    SoftShadow(cr, panel.x, panel.y, panel.w, panel.h, 4, 1.5, 2.5, 0.5);
    RoundedRect(cr, panel.x, panel.y, panel.w, panel.h, 4);
    // The grain shades from left to right, which FillVertical cannot do, so the gradient is built
    // by hand in screen coordinates.
    cairo_pattern_t* p = cairo_pattern_create_linear(panel.x, 0, panel.x + panel.w, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, palette::WoodLight.r, palette::WoodLight.g,
                                     palette::WoodLight.b);
    cairo_pattern_add_color_stop_rgb(p, 0.6, palette::Wood.r, palette::Wood.g, palette::Wood.b);
    cairo_pattern_add_color_stop_rgb(p, 1, palette::WoodDark.r, palette::WoodDark.g,
                                     palette::WoodDark.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // Drops this function's own reference; cr holds another one for as long as the pattern is its
    // source.
    cairo_pattern_destroy(p);
    PaintSlot(cr, main);
    PaintSlot(cr, undo);
    // The main slot is empty only once the seat has used up its rolls.
    const char* noRolls[] = {"no", "rolls", "left"};
    for (int i = 0; i < 3; ++i) {
        FitFont(cr, noRolls[i], true, 10, main.w - 6);
        const Rect line{main.x + 2, main.y + main.h / 2 - 20 + 13 * i, main.w - 4, 13};
        // A dark copy one pixel right and down goes first, and the half-transparent gold text lies
        // over it.
        DrawLabel(cr, noRolls[i], Rect{line.x + 1, line.y + 1, line.w, line.h}, Rgb(0, 0, 0, 0.4),
                  Align::Centre);
        DrawLabel(cr, noRolls[i], line, Rgb(255, 220, 83, 0.55), Align::Centre);
    }
    // The game's name engraved between the two slots.
    const double midY = (main.y + main.h + undo.y) / 2.0;
    // The origin moves to the middle of the gap between the slots and a quarter turn makes the
    // text read upwards. The 90 by 16 label box is centred on that origin, so it takes up 90
    // pixels of the column's height. The restore undoes the turn for whatever is painted next.
    cairo_save(cr);
    cairo_translate(cr, panel.x + panel.w / 2.0, midY);
    cairo_rotate(cr, -M_PI / 2);
    SetFont(cr, true, 11);
    const Rect label{-45, -8, 90, 16};
    DrawLabel(cr, "QUILLOMAR", Rect{label.x + 1, label.y + 1, label.w, label.h}, Rgb(0, 0, 0, 0.45),
              Align::Centre);
    DrawLabel(cr, "QUILLOMAR", label, Rgb(255, 220, 83, 0.8), Align::Centre);
    cairo_restore(cr);
}

// The rolls counter's plaque; the game writes the number into its right-hand part.
void PaintRollsPlaque(cairo_t* cr, Rect r) {
    RoundedRect(cr, r.x + 0.5, r.y + 0.5, r.w - 1, r.h - 1, 3);
    FillVertical(cr, r.y, r.y + r.h, palette::Gold, palette::GoldDeep);
    cairo_set_line_width(cr, 1);
    SetColour(cr, palette::WoodDark);
    cairo_stroke(cr);
    // The window is 21 pixels wide and stops one pixel short of the plaque's right edge. The
    // game's cell ends three pixels short of it, which leaves two white pixels after a
    // right-aligned number.
    const int window = 18 + PlaqueMargin;
    const Rect number{r.x + r.w - window - 1, r.y + 1, window, r.h - 2};
    FillRect(cr, number, CellFace);
    SetColour(cr, Rgb(120, 90, 40));
    cairo_rectangle(cr, number.x - 0.5, number.y, 1, number.h);
    cairo_fill(cr);
    FitFont(cr, "Rolls", true, 9, r.w - window - 5);
    DrawLabel(cr, "Rolls", Rect{r.x + 3, r.y, r.w - window - 5, r.h}, palette::Ink, Align::Left);
}

// Both the painted plaque and bitmap 2219, which is cut out of the background, take their
// rectangle from here, so the bitmap restores exactly what was painted.
Rect RollsPlaque(const Context& ctx) {
    Rect r = ObjectOf(ctx, RollsLeftId);
    r.w += PlaqueMargin;
    return r;
}

void PaintPlayersPanel(const Context& ctx, cairo_t* cr) {
    const Rect panel = ObjectOf(ctx, PlayersPanelId);
    PaintCard(cr, panel);
    // Every row looks the same: the turn marker's picture is the whole row, so drawing
    // it clears the name and total written there before.
    cairo_set_line_width(cr, 1);
    for (int s = 0; s < 4; ++s) {
        // BuildTableBitmaps cuts the marker pictures from the first row. The other three rows
        // therefore need the same size and the same offset of the total field, or a marker drawn
        // there would shift the printing.
        const Rect row = ObjectOf(ctx, FirstMarkerId + s);
        const Rect total = ObjectOf(ctx, FirstTotalId + s);
        SetColour(cr, Rgb(160, 136, 100, 0.45));
        cairo_move_to(cr, row.x + 2, row.y + row.h - 0.5);
        cairo_line_to(cr, row.x + row.w - 2, row.y + row.h - 0.5);
        cairo_stroke(cr);
        RoundedRect(cr, total.x - 1.5, total.y - 0.5, total.w + 2, total.h + 1, 2);
        SetColour(cr, Rgb(236, 228, 206));
        cairo_fill(cr);
    }
}

// Declared early because the bottom strip letters the help button with the same routine as the
// button faces, which are defined further down.
void PaintLabel(cairo_t* cr, const std::string& text, Rect r, bool pressed, bool bold,
                double size);

void PaintBottomStrip(const Context& ctx, cairo_t* cr) {
    const Rect strip{0, BottomStripTop, 240, 320 - BottomStripTop};
    cairo_rectangle(cr, strip.x, strip.y, strip.w, strip.h);
    FillVertical(cr, strip.y, strip.y + strip.h, palette::Wood, palette::WoodDark);
    // Discards the strip's rectangle, still current after FillVertical; otherwise the highlight's
    // fill would tint the whole strip instead of its top pixel row.
    cairo_new_path(cr);
    SetColour(cr, Rgb(255, 230, 180, 0.35));
    cairo_rectangle(cr, 0, strip.y, 240, 1);
    cairo_fill(cr);
    for (int id : {NextSheetId, PreviousSheetId, MenuId, HelpId}) PaintSlot(cr, ObjectOf(ctx, id));
    // The help is no button of the table's range: its face is part of the background.
    const Rect help = ObjectOf(ctx, HelpId);
    PaintLabel(cr, "?", Rect{help.x, help.y, help.w, help.h - 1}, false, true, 11);
    // The name strip the game fills, set in a thin dark frame.
    FillRect(cr, Rect{NameArea.x - 1, NameArea.y - 1, NameArea.w + 2, NameArea.h + 2},
             palette::WoodDark);
    // Lies on a dark rectangle one pixel larger on each side, which leaves the thin frame visible
    // around it.
    FillRect(cr, NameArea, palette::NameStrip);
}

// The felt covers the full screen and so has to come first; the parts follow on top of it. The
// caller owns the returned surface.
cairo_surface_t* PaintBackground(const Context& ctx) {
    cairo_surface_t* s = NewSurface(240, 320);
    cairo_t* cr = cairo_create(s);
    PaintFelt(cr, Rect{0, 0, 240, 320});
    PaintScoreSheet(ctx, cr);
    PaintTray(ctx, cr);
    PaintButtonColumn(ctx, cr);
    PaintRollsPlaque(cr, RollsPlaque(ctx));
    PaintPlayersPanel(ctx, cr);
    PaintBottomStrip(ctx, cr);
    cairo_destroy(cr);
    return s;
}

// The background is shared by every step of this file; built once per assets folder.
cairo_surface_t* Background(const Context& ctx) {
    // The returned surface belongs to this cache: callers must not destroy it. A call with a
    // different assets folder frees the old surface, so a pointer kept from before that call is no
    // longer valid. The statics are changed without a lock, so the calls must not run at the same
    // time.
    static std::string builtFor;
    static cairo_surface_t* surface = nullptr;
    if (!surface || builtFor != ctx.assetsDir) {
        if (surface) cairo_surface_destroy(surface);
        surface = PaintBackground(ctx);
        builtFor = ctx.assetsDir;
    }
    return surface;
}

// ---------------------------------------------------------------------------------
// Button faces

void PaintLabel(cairo_t* cr, const std::string& text, Rect r, bool pressed, bool bold,
                double size) {
    // Fits the text two pixels in from both sides of r. A pressed label moves down by one pixel
    // and loses its light copy; at rest that copy lies one pixel below the ink and makes the
    // letters look engraved.
    FitFont(cr, text, bold, size, r.w - 4);
    if (pressed) r.y += 1;
    if (!pressed)
        DrawLabel(cr, text, Rect{r.x, r.y + 1, r.w, r.h}, Rgb(255, 250, 220, 0.7), Align::Centre);
    DrawLabel(cr, text, r, palette::Ink, Align::Centre);
}

// Centred on (cx, cy) and turned by an angle in radians. Pips are laid out for faces 3 and 5;
// another value gives a blank die.
void SmallDie(cairo_t* cr, double cx, double cy, double size, double angle, int face) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    // The die is drawn around the origin, so the turn keeps its centre in place. Corners and pips
    // scale with the size: at 15 the pips sit 4.05 from the centre with a radius of 1.35.
    SoftShadow(cr, -size / 2, -size / 2, size, size, size * 0.2, 1, 1.5, 0.4);
    RoundedRect(cr, -size / 2, -size / 2, size, size, size * 0.2);
    FillVertical(cr, -size / 2, size / 2, palette::Ivory, palette::IvoryShade);
    cairo_set_line_width(cr, 0.8);
    SetColour(cr, Rgb(120, 100, 70));
    cairo_stroke(cr);
    const double o = size * 0.27, r = size * 0.09;
    std::vector<std::pair<double, double>> pips;
    if (face == 3) pips = {{-o, -o}, {0, 0}, {o, o}};
    if (face == 5) pips = {{-o, -o}, {o, -o}, {0, 0}, {-o, o}, {o, o}};
    SetColour(cr, Rgb(34, 30, 44));
    for (auto [x, y] : pips) {
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

// The smaller die is drawn second and overlaps the larger one, up and to the right of it.
void RollIcon(cairo_t* cr, double cx, double cy) {
    SmallDie(cr, cx - 5, cy + 3, 15, -0.25, 5);
    SmallDie(cr, cx + 6, cy - 4, 13, 0.35, 3);
}

void StopIcon(cairo_t* cr, double cx, double cy) {
    const double r = 11;
    cairo_new_path(cr);
    for (int i = 0; i < 8; ++i) {
        // Starting at 22.5 degrees and stepping by 45 gives the octagon flat sides at top, bottom,
        // left and right. With radius 11 the first corner lies at about (10.2, 4.2) from the
        // centre.
        const double a = M_PI / 8 + i * M_PI / 4;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
    FillVertical(cr, cy - r, cy + r, Rgb(214, 64, 46), Rgb(150, 30, 22));
    cairo_set_line_width(cr, 1.2);
    SetColour(cr, Rgb(255, 240, 220));
    cairo_stroke(cr);
    RoundedRect(cr, cx - 6, cy - 1.75, 12, 3.5, 1.5);
    SetColour(cr, Rgb(255, 250, 240));
    cairo_fill(cr);
}

void NextIcon(cairo_t* cr, double cx, double cy) {
    cairo_new_path(cr);
    // The outline runs along the top of the shaft to the head, round the tip and back underneath.
    // The shaft is 7 high, the head 18.
    cairo_move_to(cr, cx - 10, cy - 3.5);
    cairo_line_to(cr, cx + 1, cy - 3.5);
    cairo_line_to(cr, cx + 1, cy - 9);
    cairo_line_to(cr, cx + 11, cy);
    cairo_line_to(cr, cx + 1, cy + 9);
    cairo_line_to(cr, cx + 1, cy + 3.5);
    cairo_line_to(cr, cx - 10, cy + 3.5);
    cairo_close_path(cr);
    FillVertical(cr, cy - 9, cy + 9, Rgb(70, 150, 96), Rgb(24, 90, 52));
    cairo_set_line_width(cr, 1);
    SetColour(cr, Rgb(14, 56, 30));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void UndoIcon(cairo_t* cr, double cx, double cy) {
    cairo_set_line_width(cr, 2.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColour(cr, palette::Ink);
    cairo_new_path(cr);
    // Angles grow clockwise on the screen, so the stroke runs from -171 degrees at the left, over
    // the top, to 108 degrees at the bottom. The filled triangle below covers its left end as the
    // arrowhead.
    cairo_arc(cr, cx + 1, cy + 1, 6, -M_PI * 0.95, M_PI * 0.6);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 9, cy - 3);
    cairo_line_to(cr, cx - 4, cy + 3.5);
    cairo_line_to(cr, cx - 1.5, cy - 4.5);
    cairo_close_path(cr);
    cairo_fill(cr);
}

// A light bulb: the best move shown.
void HintIcon(cairo_t* cr, double cx, double cy) {
    cairo_new_path(cr);
    // The glass runs from 144 to 396 degrees, over the top, and stays open at the bottom. The two
    // lines and the closing edge then form the neck.
    cairo_arc(cr, cx, cy - 2, 6, M_PI * 0.8, M_PI * 2.2);
    cairo_line_to(cr, cx + 3, cy + 6);
    cairo_line_to(cr, cx - 3, cy + 6);
    cairo_close_path(cr);
    FillVertical(cr, cy - 8, cy + 6, Rgb(255, 244, 170), Rgb(232, 176, 40));
    cairo_set_line_width(cr, 1.2);
    SetColour(cr, palette::Ink);
    cairo_stroke(cr);
    cairo_set_line_width(cr, 1.6);
    cairo_move_to(cr, cx - 2.5, cy + 8);
    cairo_line_to(cr, cx + 2.5, cy + 8);
    cairo_stroke(cr);
}

void Triangle(cairo_t* cr, Rect r, bool right, bool pressed) {
    const double cx = r.x + r.w / 2.0 + (pressed ? 1 : 0),
                 cy = r.y + r.h / 2.0 - 0.5 + (pressed ? 1 : 0);
    // Scaled by the shorter side: a button 20 high gives s = 5.6. The tip lies s from the centre
    // and the base 0.8 s on the other side; pressing shifts the whole shape one pixel right and
    // down.
    const double s = std::min(r.w, r.h) * 0.28;
    cairo_new_path(cr);
    if (right) {
        cairo_move_to(cr, cx - s * 0.8, cy - s);
        cairo_line_to(cr, cx + s, cy);
        cairo_line_to(cr, cx - s * 0.8, cy + s);
    } else {
        cairo_move_to(cr, cx + s * 0.8, cy - s);
        cairo_line_to(cr, cx - s, cy);
        cairo_line_to(cr, cx + s * 0.8, cy + s);
    }
    cairo_close_path(cr);
    SetColour(cr, palette::Ink);
    cairo_fill(cr);
}

// Returns a new surface that the caller must destroy. It accepts the ids RollId..MenuId and
// HintId; an id outside these would reach the last branch and index CombinationNames out of range.
cairo_surface_t* ButtonFace(const Context& ctx, int id, bool pressed) {
    const Rect r = ObjectOf(ctx, id);
    // Starts from the background under the button, so whatever the face leaves uncovered matches
    // the table when the picture is drawn in place.
    cairo_surface_t* out = Crop(Background(ctx), r);
    cairo_t* cr = cairo_create(out);
    PaintButton(cr, r.w, r.h, "", pressed);
    const Rect local{0, 0, r.w, r.h};
    const double dy = pressed ? 1 : 0;
    const double dx = pressed ? 0.5 : 0;
    if (id == RollId || id == StopId || id == NextId || id == UndoId || id == HintId) {
        const std::string label = LabelOf(ctx, id, "");
        const int labelHeight = 16;
        // Centres the icon in the space above the label, two pixels lower. For a button 50 high
        // that is y = 19 at rest and 20 pressed, with the label box running from 31 to 47.
        const double iconY = (r.h - labelHeight) / 2.0 + 2 + dy;
        const double iconX = r.w / 2.0 + dx;
        if (id == RollId) RollIcon(cr, iconX, iconY);
        if (id == StopId) StopIcon(cr, iconX, iconY);
        if (id == NextId) NextIcon(cr, iconX, iconY);
        if (id == UndoId) UndoIcon(cr, iconX, iconY);
        if (id == HintId) HintIcon(cr, iconX, iconY);
        PaintLabel(cr, label, Rect{0, r.h - labelHeight - 3, r.w, labelHeight}, pressed, true, 12);
    } else if (id == NextSheetId || id == PreviousSheetId) {
        Triangle(cr, local, id == NextSheetId, pressed);
    } else {
        // The menu id is tested before the table is indexed, because its index would be 17 in a
        // table of 15. Id 1012, for example, has index 2 and falls back to "Threes".
        const std::string label =
            LabelOf(ctx, id, id == MenuId ? "Menu" : CombinationNames[id - FirstCombinationId]);
        PaintLabel(cr, label, Rect{3, 0, r.w - 6, r.h - 1}, pressed, true, id == MenuId ? 10 : 9.5);
    }
    cairo_destroy(cr);
    return out;
}

// ---------------------------------------------------------------------------------
// Index bitmaps

cairo_surface_t* HighlightCell(Rect cell) {
    // Covers the cell completely, border included, so it replaces the plain cell of bitmap 2214
    // without leaving old pixels behind.
    cairo_surface_t* s = NewSurface(cell.w, cell.h);
    cairo_t* cr = cairo_create(s);
    const Rect local{0, 0, cell.w, cell.h};
    FillRect(cr, local, Rgb(255, 240, 170));
    // A gold glow inside the border: this combination scores with the dice on the table.
    cairo_rectangle(cr, 1, 1, cell.w - 2, cell.h - 2);
    // The outer radius is 0.6 of the width, so a cell 20 wide reaches full gold 12 pixels from its
    // middle. Beyond that the last colour simply continues.
    cairo_pattern_t* p = cairo_pattern_create_radial(cell.w / 2.0, cell.h / 2.0, 1, cell.w / 2.0,
                                                     cell.h / 2.0, cell.w * 0.6);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.97, 0.78);
    cairo_pattern_add_color_stop_rgb(p, 1, palette::Gold.r, palette::Gold.g, palette::Gold.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    StrokeRect(cr, local, palette::GoldDeep);
    cairo_destroy(cr);
    return s;
}

cairo_surface_t* TurnMarker(cairo_surface_t* background, Rect row, bool on) {
    // The picture is the whole row cut from the background, with the lamp painted at its left end.
    cairo_surface_t* s = Crop(background, row);
    cairo_t* cr = cairo_create(s);
    // The lamp's left edge stands two pixels in. The height is reduced by one before halving
    // because the bottom pixel row carries the rule between the players.
    const double radius = 4.6, cx = 2 + radius, cy = (row.h - 1) / 2.0;
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    if (on) {
        // The inner circle is moved up and to the left of the centre, which puts the shine off
        // centre like a lit bead.
        cairo_pattern_t* p = cairo_pattern_create_radial(cx - 1.2, cy - 1.2, 0.5, cx, cy, radius);
        cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.95, 0.75);
        cairo_pattern_add_color_stop_rgb(p, 0.45, 0.93, 0.40, 0.18);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.62, 0.12, 0.06);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        cairo_set_line_width(cr, 0.9);
        SetColour(cr, Rgb(90, 20, 10));
        cairo_stroke(cr);
    } else {
        SetColour(cr, Rgb(236, 228, 206));
        cairo_fill_preserve(cr);
        cairo_set_line_width(cr, 0.9);
        SetColour(cr, Rgb(170, 150, 118));
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    return s;
}

// The pointing hand the computer shows beside a button it presses. The game centres
// the bitmap 8 pixels below the button's middle, so the finger sits 8 pixels above the
// bitmap's middle and points at the button.
cairo_surface_t* PointerHand(bool pointsRight) {
    constexpr int W = 26, H = 24;
    cairo_surface_t* s = NewSurface(W, H);
    cairo_t* cr = cairo_create(s);
    if (!pointsRight) {
        // Mirrors the drawing: x becomes 26 - x, so the fingertip at 24.1 lands at 1.9. The shapes
        // below can then be written once, for the hand pointing right.
        cairo_translate(cr, W, 0);
        cairo_scale(cr, -1, 1);
    }
    // Gives 4, so the finger spans y from 1.2 to 6.8 and its outline just stays inside the bitmap.
    // A larger offset would cut it off at the top.
    const double fingerY = H / 2.0 - 8;
    cairo_set_line_width(cr, 1.3);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Each shape is opaque and outlined, so a later one hides the lines of those beneath it. The
    // order below runs from the cuff to the pointing finger, which has to come last.
    auto shape = [&](double x, double y, double w, double h, double radius) {
        RoundedRect(cr, x, y, w, h, radius);
        SetColour(cr, Rgb(255, 252, 240));
        cairo_fill_preserve(cr);
        SetColour(cr, palette::Ink);
        cairo_stroke(cr);
    };
    shape(0.8, 6.5, 4.5, 14, 1.2);    // cuff
    shape(4.5, 4.5, 11.5, 17, 4.0);   // back of the hand
    shape(12.5, 8.0, 6.5, 4.6, 2.2);  // folded fingers
    shape(12.5, 12.4, 6.0, 4.4, 2.1);
    shape(12.0, 16.6, 5.2, 4.2, 2.0);
    shape(8.5, fingerY - 2.8, 15.6, 5.6, 2.8);  // pointing finger
    cairo_destroy(cr);
    return s;
}

cairo_surface_t* ResultsPanel(const Context& ctx) {
    const Rect r = ObjectOf(ctx, ResultsPanelId);
    cairo_surface_t* s = NewSurface(r.w, r.h);
    cairo_t* cr = cairo_create(s);
    const Rect local{0, 0, r.w, r.h};
    FillRect(cr, local, palette::Paper);
    PaintWoodFrame(cr, local, 4);
    // The game writes the ranking into fixed boxes 14 pixels apart from (58, 210).
    constexpr int NameX = 58, TotalX = 116, FirstRowY = 210, RowStep = 14, Rows = 4;
    constexpr int TotalW = 43, RowH = 13;
    // Turns the game's screen position into one inside the panel. With a panel at y = 180, the
    // rows would start at 30 and end at 86.
    const int firstRow = FirstRowY - r.y;
    const int afterRows = firstRow + Rows * RowStep;
    FitFont(cr, "Results", true, 13, r.w - 40);
    // The title box ends at firstRow - 4, right where the gold rule begins.
    DrawLabel(cr, "Results", Rect{4, 5, r.w - 8, firstRow - 9}, palette::Ink, Align::Centre);
    // Two small dice either side of the title.
    const double titleY = 5 + (firstRow - 9) / 2.0;
    SmallDie(cr, 17, titleY, 10, -0.2, 5);
    SmallDie(cr, r.w - 17, titleY, 10, 0.25, 3);
    cairo_set_line_width(cr, 1);
    SetColour(cr, palette::GoldDeep);
    cairo_move_to(cr, 12, firstRow - 3.5);
    cairo_line_to(cr, r.w - 12, firstRow - 3.5);
    cairo_stroke(cr);
    for (int row = 0; row < Rows; ++row) {
        const int y = firstRow + row * RowStep;
        // Tints the first and third rows. The bar starts a pixel above the text row and is 14
        // high, one full row step, and reaches three pixels beyond the name and total boxes on
        // either side.
        if (row % 2 == 0)
            FillRect(cr, Rect{NameX - r.x - 3, y - 1, TotalX + TotalW - NameX + 6, RowH + 1},
                     RowTint);
    }
    // The game waits for a tap or a key before it moves on to the hall of fame.
    if (r.h - 4 - afterRows >= 10) {
        // Drawn when at least 10 pixels remain between the last row and the 4-pixel frame. With
        // rows ending at 86, a panel 100 high just qualifies and one 99 high goes without.
        FitFont(cr, "tap to continue", false, 9, r.w - 12);
        DrawLabel(cr, "tap to continue", Rect{4, afterRows, r.w - 8, r.h - 4 - afterRows},
                  PrintedInk, Align::Centre);
    }
    cairo_destroy(cr);
    return s;
}

cairo_surface_t* ColumnCover(const Context& ctx) {
    // Cut from the background first, so the strip left of the panel keeps the picture already on
    // the screen there.
    cairo_surface_t* s = Crop(Background(ctx), CoverArea);
    cairo_t* cr = cairo_create(s);
    const Rect panel{6, 1, CoverArea.w - 7, CoverArea.h - 2};
    RoundedRect(cr, panel.x, panel.y, panel.w, panel.h, 4);
    FillVertical(cr, panel.y, panel.y + panel.h, Rgb(30, 70, 44), Rgb(14, 44, 26));
    cairo_set_line_width(cr, 1);
    SetColour(cr, Rgb(255, 220, 83, 0.7));
    RoundedRect(cr, panel.x + 2.5, panel.y + 2.5, panel.w - 5, panel.h - 5, 3);
    cairo_stroke(cr);
    // An eye: the sheet shown is another seat's, to look at only.
    const double cx = panel.x + panel.w / 2.0, cy = 40;
    cairo_new_path(cr);
    cairo_move_to(cr, cx - 14, cy);
    // Two curves meet at the corners 14 pixels either side of the centre. Control points 9 pixels
    // away lift the lids 6.75 at the middle, which leaves room for the iris of radius 4.5.
    cairo_curve_to(cr, cx - 7, cy - 9, cx + 7, cy - 9, cx + 14, cy);
    cairo_curve_to(cr, cx + 7, cy + 9, cx - 7, cy + 9, cx - 14, cy);
    cairo_close_path(cr);
    SetColour(cr, palette::Ivory);
    cairo_fill_preserve(cr);
    SetColour(cr, palette::Gold);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy, 4.5, 0, 2 * M_PI);
    SetColour(cr, Rgb(30, 40, 60));
    cairo_fill(cr);
    const char* lines[] = {"Viewing", "another", "player", "", "Tap the", "sheet to", "return"};
    double y = 62;
    for (const char* line : lines) {
        // Size and colour follow from the height: the lines at 62, 75 and 88 are large and gold,
        // those from 101 on smaller and pale. Adding or removing a line above therefore changes
        // the look of the ones after it.
        const bool small = y > 100;
        FitFont(cr, line, !small, small ? 9.5 : 10.5, panel.w - 6);
        DrawLabel(cr, line, Rect{panel.x + 2, int(y), panel.w - 4, 13},
                  small ? Rgb(230, 222, 200) : palette::Gold, Align::Centre);
        y += 13;
    }
    cairo_destroy(cr);
    return s;
}

// ---------------------------------------------------------------------------------

bool BuildTableBackground(const Context& ctx) {
    // Writes the shared surface and leaves it alive, since the other two steps cut their pictures
    // from it.
    return WriteImage(ctx, DataName(20), Background(ctx));
}

bool BuildTableButtons(const Context& ctx) {
    std::vector<cairo_surface_t*> faces;
    // A face's place in the sheet is 2 * (id - 1006), plus 1 when pressed: the pressed stop button
    // is number 3, the pressed menu button number 43. Inserting an id or swapping the two calls
    // would shift the pictures.
    for (int id = RollId; id <= MenuId; ++id) {
        faces.push_back(ButtonFace(ctx, id, false));
        faces.push_back(ButtonFace(ctx, id, true));
    }
    // The result is kept first so that the faces are released whether or not the sheet could be
    // written.
    const bool ok = WriteSheet(ctx, DataName(19), DataName(18), faces);
    for (cairo_surface_t* f : faces) cairo_surface_destroy(f);
    return ok;
}

bool BuildTableBitmaps(const Context& ctx) {
    // Borrowed from the cache, so it does not go into the table below, whose surfaces are
    // destroyed after writing. The crops made from it are surfaces of their own.
    cairo_surface_t* bg = Background(ctx);
    // The first cell and the first marker stand for their whole columns: one picture of each kind
    // serves all rows, which requires equal sizes in the layout.
    const Rect cell = ObjectOf(ctx, FirstScoreCellId);
    const Rect marker = ObjectOf(ctx, FirstMarkerId);
    struct Picture {
        int id;
        cairo_surface_t* surface;
    };
    const Picture pictures[] = {
        {2213, HighlightCell(cell)},
        {2214, Crop(bg, cell)},
        {2219, Crop(bg, RollsPlaque(ctx))},
        {2126, TurnMarker(bg, marker, false)},
        {2127, TurnMarker(bg, marker, true)},
        {2025, ResultsPanel(ctx)},
        {2124, PointerHand(true)},
        {2125, PointerHand(false)},
        {4000, ColumnCover(ctx)},
        {3270, ButtonFace(ctx, HintId, false)},
        {3271, ButtonFace(ctx, HintId, true)},
    };
    bool ok = true;
    for (const Picture& p : pictures) {
        // The write stands to the left of && so that it still runs after an earlier failure. One
        // bad bitmap makes the step fail but does not keep the others from being written.
        ok = WriteIndexBitmap(ctx, p.id, p.surface) && ok;
        cairo_surface_destroy(p.surface);
    }
    return ok;
}

}  // namespace

// The three steps need no order among themselves: whichever runs first builds the shared
// background through Background.
BUILDER_STEP("60-table-background", BuildTableBackground);
BUILDER_STEP("60-table-buttons", BuildTableButtons);
BUILDER_STEP("60-table-bitmaps", BuildTableBitmaps);

}  // namespace builder::table_art
