// The program's icon: an ivory die showing five on a tile of the table's felt inside its
// wooden rim. One vector drawing gives the hicolor pictures (16 to 256 pixels), the
// scalable SVG and the window's own icon, all beside the data in icons/.
#include <cairo-svg.h>
#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "builder.h"

namespace builder {

namespace {

constexpr int IconSizes[] = {16, 32, 48, 64, 128, 256};
// The window's icon: large enough for any task bar, small enough to load at once.
constexpr int WindowIconSize = 64;

// The whole icon on a canvas of `size` units square.
void DrawIcon(cairo_t* cr, double size) {
    const bool tiny = size < 24;  // at 16 pixels the rim and the shadow would be mud
    const double margin = size * (tiny ? 0.0 : 0.04);
    const double tile = size - 2 * margin;
    const double corner = tile * 0.18;

    // The wooden rim, then the felt inside it.
    RoundedRect(cr, margin, margin, tile, tile, corner);
    FillVertical(cr, margin, margin + tile, palette::WoodLight, palette::WoodDark);
    cairo_new_path(cr);
    const double rim = tiny ? size * 0.07 : tile * 0.07;
    const double felt = tile - 2 * rim;
    RoundedRect(cr, margin + rim, margin + rim, felt, felt, corner * 0.7);
    const double cx = size / 2, cy = size * 0.46;
    cairo_pattern_t* cloth = cairo_pattern_create_radial(cx, cy, 0, cx, cy, felt * 0.75);
    cairo_pattern_add_color_stop_rgb(cloth, 0, palette::FeltLight.r, palette::FeltLight.g,
                                     palette::FeltLight.b);
    cairo_pattern_add_color_stop_rgb(cloth, 0.6, palette::Felt.r, palette::Felt.g,
                                     palette::Felt.b);
    cairo_pattern_add_color_stop_rgb(cloth, 1, palette::FeltDark.r, palette::FeltDark.g,
                                     palette::FeltDark.b);
    cairo_set_source(cr, cloth);
    cairo_fill(cr);
    cairo_pattern_destroy(cloth);

    // The die, turned a little as if just thrown.
    const double die = size * (tiny ? 0.62 : 0.54);
    const double dieCorner = die * 0.2;
    cairo_save(cr);
    cairo_translate(cr, size / 2, size / 2);
    if (!tiny) cairo_rotate(cr, -0.21);
    if (!tiny) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
        RoundedRect(cr, -die / 2 + die * 0.06, -die / 2 + die * 0.09, die, die, dieCorner);
        cairo_fill(cr);
    }
    RoundedRect(cr, -die / 2, -die / 2, die, die, dieCorner);
    FillVertical(cr, -die / 2, die / 2, palette::Ivory, palette::IvoryShade);
    if (!tiny) {
        cairo_set_line_width(cr, die * 0.025);
        SetColour(cr, palette::WoodDark);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    const double pip = die * (tiny ? 0.13 : 0.1);
    const double step = die * 0.26;
    const double spots[5][2] = {{-1, -1}, {1, -1}, {0, 0}, {-1, 1}, {1, 1}};
    SetColour(cr, palette::Ink);
    for (const auto& spot : spots) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, spot[0] * step, spot[1] * step, pip, 0, 2 * M_PI);
    }
    cairo_fill(cr);
    cairo_restore(cr);
}

bool WritePngIcon(const std::string& path, int size) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
    cairo_t* cr = cairo_create(surface);
    DrawIcon(cr, size);
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) Error("cannot write %s", path.c_str());
    return ok;
}

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

bool WriteSvgIcon(const std::string& path) {
    constexpr double Size = 256;
    std::string svg;
    cairo_surface_t* surface = cairo_svg_surface_create_for_stream(AppendToString, &svg, Size, Size);
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(surface);
    DrawIcon(cr, Size);
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    // cairo names the page's group after a count of every surface the process made;
    // one name keeps the file the same on every run.
    svg = std::regex_replace(svg, std::regex("id=\"surface[0-9]+\""), "id=\"icon\"");
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << svg;
    ok = ok && out.good();
    if (!ok) Error("cannot write %s", path.c_str());
    return ok;
}

bool BuildIcons(const Context& ctx) {
    namespace fs = std::filesystem;
    const std::string hicolor = ctx.outDir + "/icons/hicolor";
    bool ok = true;
    std::error_code ec;
    for (int size : IconSizes) {
        const std::string dir =
            hicolor + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        fs::create_directories(dir, ec);
        ok = WritePngIcon(dir + "/quillomar.png", size) && ok;
    }
    fs::create_directories(hicolor + "/scalable/apps", ec);
    ok = WriteSvgIcon(hicolor + "/scalable/apps/quillomar.svg") && ok;
    // The window's own copy is read by the game's image reader, like every picture of
    // the data.
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, WindowIconSize, WindowIconSize);
    cairo_t* cr = cairo_create(surface);
    DrawIcon(cr, WindowIconSize);
    cairo_destroy(cr);
    ok = WriteImage(ctx, "icon", surface) && ok;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

BUILDER_STEP("95-icons", BuildIcons);

}  // namespace builder
