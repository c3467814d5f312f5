// Builder step: data file 70, the widget kit's TrueType font (DejaVu Sans), as a gzip of a
// 4-byte LE length and the font file.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "builder.h"

namespace {

constexpr const char* FontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

bool BuildKitFont(const builder::Context& ctx) {
    std::ifstream in(FontPath, std::ios::binary);
    if (!in) {
        builder::Error("cannot read %s (install fonts-dejavu-core)", FontPath);
        return false;
    }
    std::vector<uint8_t> font((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    if (font.size() < 12) {
        builder::Error("%s is not a font", FontPath);
        return false;
    }
    std::vector<uint8_t> bytes;
    builder::PutU32(bytes, static_cast<uint32_t>(font.size()));
    bytes.insert(bytes.end(), font.begin(), font.end());
    return builder::WriteGzip(ctx, builder::DataName(70), bytes);
}

BUILDER_STEP("30-kit-font", BuildKitFont);

}  // namespace
