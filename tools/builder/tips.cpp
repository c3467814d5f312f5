// Builder step: the help texts, data files 21..26 and 71..73, each a gzip of a 4-byte LE
// length and the RTF document.
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "builder.h"

namespace {

// Stops at the first source that is unreadable or malformed, or whose output can't be written;
// outputs already written stay in place.
bool BuildTips(const builder::Context& ctx) {
    for (int number : {21, 22, 23, 24, 25, 26, 71, 72, 73}) {
        std::string source = ctx.assetsDir + "/tips/" + std::to_string(number) + ".rtf";
        // Binary mode keeps line ends untouched, so the stored length counts the exact bytes of
        // the source.
        std::ifstream in(source, std::ios::binary);
        if (!in) {
            builder::Error("cannot read %s", source.c_str());
            return false;
        }
        std::vector<uint8_t> text((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
        // The size test comes first, so text[0] is never read from an empty file.
        if (text.size() < 5 || text[0] != '{') {
            builder::Error("%s is not an RTF document", source.c_str());
            return false;
        }
        std::vector<uint8_t> bytes;
        builder::PutU32(bytes, static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        if (!builder::WriteGzip(ctx, builder::DataName(number), bytes)) return false;
    }
    return true;
}

BUILDER_STEP("30-tips", BuildTips);

}  // namespace
