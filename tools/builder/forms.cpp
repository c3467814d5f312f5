// Form layouts: the reader of assets/forms/*.form and the writer of "frm.rr".
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "builder.h"

namespace builder {

namespace {

// Turns layout text into structs, and the structs into fixed-size binary records. SplitWords cuts
// a line into words, ToInt checks the numbers, and ParseForm builds one FormLayout from them,
// stopping at the first bad line. Layouts parses the whole folder and keeps the result in a static
// map; Layout, ObjectRect and the build step get their forms through it. ParseForm hands errors
// back to its caller, while the lookups end the process, so code that must survive bad text has to
// call ParseForm itself. EncodeForms relies on the ranges ParseForm has checked when it narrows
// values to 16 bits.
constexpr int ScreenWidth = 240;
constexpr int ScreenHeight = 320;

// Splits a line into words; "..." is one word (with \" and \\ escapes). A # outside
// quotes ends the line.
bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
    // The caller reuses one vector for all lines, so the words of the line before must go first.
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            std::string word;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                // A backslash takes the next character as it is, whatever it is. One at the very
                // end of the line has nothing to escape, is kept as text, and the word then fails
                // as unterminated.
                if (d == '\\' && i < line.size()) {
                    word += line[i++];
                } else if (d == '"') {
                    closed = true;
                    break;
                } else {
                    word += d;
                }
            }
            if (!closed) {
                error = "unterminated quoted text";
                return false;
            }
            // The opening quote stays on the word so that quoted text can't be mistaken for a
            // keyword: "hidden" in quotes becomes a name, while bare hidden is a setting. Whoever
            // uses the text drops the mark with substr(1).
            words.push_back("\"" + word);  // marked as quoted
        } else {
            // A quote or # also ends a bare word, so label"Roll" gives two words and 40#width
            // gives just 40.
            size_t end = line.find_first_of(" \t\r#\"", i);
            if (end == std::string::npos) end = line.size();
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

// Tests for the mark SplitWords leaves, not for a closing quote, which is already gone.
bool IsQuoted(const std::string& word) {
    return !word.empty() && word[0] == '"';
}

// Leaves value untouched on failure. Both limits are allowed values.
bool ToInt(const std::string& word, long low, long high, long& value) {
    if (word.empty() || IsQuoted(word)) return false;
    char* end = nullptr;
    // Base 0 lets the prefix choose the base: 0x20 is 32, but 010 is octal and gives 8, so numbers
    // must not be padded with zeros.
    const long v = std::strtol(word.c_str(), &end, 0);
    // The whole word must be used up, so 12px fails, and so does a lone minus sign, where strtol
    // stops at the first character.
    if (*end != '\0' || v < low || v > high) return false;
    value = v;
    return true;
}

}  // namespace

// A linear search that gives the first match. The pointer leads into the objects vector, so adding
// an object can make it dangle.
const ObjectLayout* FormLayout::Find(int objectId) const {
    for (const ObjectLayout& o : objects)
        if (o.id == objectId) return &o;
    return nullptr;
}

// On failure form may hold the lines read so far, so use it only after true. Settings on a line
// are read left to right, and a repeated numeric setting overrides the earlier one.
bool ParseForm(const std::string& text, FormLayout& form, std::string& error) {
    // Clears what the caller passed in, so that no objects or settings of an earlier parse
    // survive.
    form = FormLayout{};
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    bool haveForm = false;
    std::vector<std::string> words;
    auto fail = [&](const std::string& message) {
        error = "line " + std::to_string(lineNumber) + ": " + message;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        std::string splitError;
        if (!SplitWords(line, words, splitError)) return fail(splitError);
        // Blank lines and pure comment lines give no words, but they have been counted, so error
        // messages match the line numbers of an editor.
        if (words.empty()) continue;
        const std::string& verb = words[0];
        long v = 0;
        if (verb == "form") {
            if (haveForm) return fail("a second form line");
            if (words.size() < 2 || !ToInt(words[1], 1, 65535, v)) return fail("form needs an id");
            form.id = uint16_t(v);
            haveForm = true;
            for (size_t i = 2; i < words.size(); ++i) {
                const std::string& key = words[i];
                // Advances the loop's own i to the value it reads, so the loop goes on after the
                // last number taken. key stays valid because it refers to the word itself, not to
                // the index.
                auto number = [&](long low, long high, long& out) {
                    return i + 1 < words.size() && ToInt(words[++i], low, high, out);
                };
                if (key == "bounds") {
                    long x, y, w, h;
                    if (!number(-32768, 32767, x) || !number(-32768, 32767, y) ||
                        !number(0, 32767, w) || !number(0, 32767, h))
                        return fail("bounds needs x y width height");
                    form.bounds = Rect{int(x), int(y), int(w), int(h)};
                } else if (key == "default") {
                    if (!number(0, 65535, v)) return fail("default needs a number");
                    form.defaultResult = uint16_t(v);
                } else if (key == "help") {
                    if (!number(0, 65535, v)) return fail("help needs a number");
                    form.helpId = uint16_t(v);
                } else if (key == "attributes") {
                    if (!number(0, 65535, v)) return fail("attributes needs a number");
                    form.attributes = uint16_t(v);
                } else if (IsQuoted(key) && form.name.empty()) {
                    // Just one name is taken; a second quoted text falls through to the
                    // unknown-setting error.
                    form.name = key.substr(1);
                } else {
                    return fail("unknown form setting '" + key + "'");
                }
            }
        } else if (verb == "control" || verb == "field") {
            if (!haveForm) return fail("objects come after the form line");
            ObjectLayout o;
            o.kind = verb == "field" ? KindField : KindControl;
            long id, x, y, w, h;
            // The order of the tests matters: the size check comes first, so words[1] to words[5]
            // exist when they are read. Width and height start at 1, unlike the form's bounds,
            // which may be 0.
            if (words.size() < 6 || !ToInt(words[1], 0, 65535, id) ||
                !ToInt(words[2], -32768, 32767, x) || !ToInt(words[3], -32768, 32767, y) ||
                !ToInt(words[4], 1, 32767, w) || !ToInt(words[5], 1, 32767, h))
                return fail(verb + " needs id x y width height");
            o.id = uint16_t(id);
            o.rect = Rect{int(x), int(y), int(w), int(h)};
            for (size_t i = 6; i < words.size(); ++i) {
                const std::string& key = words[i];
                if (key == "kind") {
                    // A field's record has no place for a control kind, so the setting is refused
                    // here instead of being dropped when the file is written.
                    if (o.kind != KindControl) return fail("only controls have a kind");
                    if (i + 1 >= words.size() || !ToInt(words[++i], 0, 0x7FFFFFFF, v))
                        return fail("kind needs a number");
                    o.controlKind = uint32_t(v);
                } else if (key == "hidden") {
                    // Clears one bit and keeps the others, so order counts: "attributes 5 hidden"
                    // gives 4, while "hidden attributes 5" gives 5 and the object is usable again.
                    o.attributes &= uint8_t(~AttrUsable);
                } else if (key == "attributes") {
                    if (i + 1 >= words.size() || !ToInt(words[++i], 0, 255, v))
                        return fail("attributes needs a number 0..255");
                    o.attributes = uint8_t(v);
                } else if (key == "label") {
                    // Looks at the next word before advancing, so a label without quotes is
                    // reported and not swallowed.
                    if (i + 1 >= words.size() || !IsQuoted(words[i + 1]))
                        return fail("label needs quoted text");
                    o.label = words[++i].substr(1);
                } else if (IsQuoted(key) && o.name.empty()) {
                    o.name = key.substr(1);
                } else {
                    return fail("unknown " + verb + " setting '" + key + "'");
                }
            }
            // Must run before push_back, or the object would find itself. Fields and controls
            // share one set of ids within a form.
            if (form.Find(o.id)) return fail("object id " + std::to_string(o.id) + " used twice");
            const Rect& r = o.rect;
            // The right and bottom edges may touch the screen's edge: x 200 with width 40 ends at
            // 240 and passes, width 41 fails. The sums can't overflow, as each part is at most
            // 32767.
            if (r.x < 0 || r.y < 0 || r.x + r.w > ScreenWidth || r.y + r.h > ScreenHeight)
                return fail("object " + std::to_string(o.id) +
                            " lies outside the 240 x 320 screen");
            form.objects.push_back(o);
        } else {
            return fail("unknown line '" + verb + "'");
        }
    }
    if (!haveForm) {
        lineNumber = 0;
        return fail("no form line");
    }
    // Keeps the object count within the 16 bits EncodeForms writes it in.
    if (form.objects.size() > 65535 - 3) return fail("too many objects");
    return true;
}

const std::vector<FormLayout>& Layouts(const Context& ctx) {
    // References handed out earlier stay valid when another assets directory is loaded, because a
    // std::map doesn't move its elements. Edits to the files after the first call go unnoticed.
    static std::map<std::string, std::vector<FormLayout>> loaded;
    auto it = loaded.find(ctx.assetsDir);
    if (it != loaded.end()) return it->second;

    const std::filesystem::path dir = std::filesystem::path(ctx.assetsDir) / "forms";
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.path().extension() == ".form") files.push_back(entry.path());
    // If the directory can't be opened, the iterator starts at its end and the loop runs zero
    // times, so checking afterwards is enough.
    if (ec) {
        Error("cannot list %s: %s", dir.c_str(), ec.message().c_str());
        std::exit(1);
    }
    // Directory order is unspecified; sorting makes the first file to be reported as broken the
    // same on each run.
    std::sort(files.begin(), files.end());

    std::vector<FormLayout> forms;
    for (const auto& path : files) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        FormLayout form;
        std::string error;
        if (!in || !ParseForm(text.str(), form, error)) {
            Error("%s: %s", path.c_str(), in ? error.c_str() : "cannot read");
            std::exit(1);
        }
        // The exact name also keeps ids unique, since a folder can't hold the same name twice.
        // 007.form is refused for form 7.
        if (path.stem() != std::to_string(form.id)) {
            Error("%s: holds form %d; the file must be named %d.form", path.c_str(), form.id,
                  form.id);
            std::exit(1);
        }
        forms.push_back(std::move(form));
    }
    // Path order is by text, which puts 1000.form before 200.form; the result has to be in numeric
    // order.
    std::sort(forms.begin(), forms.end(),
              [](const FormLayout& a, const FormLayout& b) { return a.id < b.id; });
    return loaded.emplace(ctx.assetsDir, std::move(forms)).first->second;
}

const FormLayout& Layout(const Context& ctx, int formId) {
    for (const FormLayout& form : Layouts(ctx))
        if (form.id == formId) return form;
    Error("form %d has no layout in assets/forms/", formId);
    std::exit(1);
}

Rect ObjectRect(const Context& ctx, int formId, int objectId) {
    const ObjectLayout* o = Layout(ctx, formId).Find(objectId);
    if (!o) {
        Error("form %d has no object %d", formId, objectId);
        std::exit(1);
    }
    // Returns a copy, so the caller may change it freely.
    return o->rect;
}

// Sizes are fixed by the order of these calls, so any change here changes the format. A file with
// one form holding one field and one control takes 2 + 40 + 60 + 44 = 146 bytes.
std::vector<uint8_t> EncodeForms(const std::vector<FormLayout>& forms) {
    std::vector<uint8_t> out;
    PutU16(out, uint16_t(forms.size()));
    for (const FormLayout& f : forms) {
        PutU16(out, f.id);
        PutU16(out, f.attributes);
        PutU16(out, 0);
        // Negative positions are stored in two's complement: -5 becomes 0xFFFB.
        PutU16(out, uint16_t(int16_t(f.bounds.x)));
        PutU16(out, uint16_t(int16_t(f.bounds.y)));
        PutU16(out, uint16_t(int16_t(f.bounds.w)));
        PutU16(out, uint16_t(int16_t(f.bounds.h)));
        PutU16(out, 0);
        PutU32(out, 0);  // handler
        PutU16(out, 0);
        PutU16(out, f.defaultResult);
        PutU16(out, f.helpId);
        PutU16(out, 0);  // reserved for forms made at run time
        PutU16(out, uint16_t(f.objects.size()));
        PutU16(out, 0);
        PutU32(out, 0);  // object table
        PutU32(out, 0);  // title
        for (const ObjectLayout& o : f.objects) {
            PutU32(out, o.kind);
            PutU32(out, 0);
            PutU32(out, 0);
            PutU16(out, o.id);
            PutU16(out, uint16_t(int16_t(o.rect.x)));
            PutU16(out, uint16_t(int16_t(o.rect.y)));
            PutU16(out, uint16_t(int16_t(o.rect.w)));
            PutU16(out, uint16_t(int16_t(o.rect.h)));
            PutU16(out, 0);
            PutU32(out, 0);  // text
            PutU8(out, o.attributes);
            PutZeros(out, 3);
            PutU32(out, o.kind == KindControl ? o.controlKind : 0);
            // Both kinds share the first 24 bytes after the entry; the padding brings a field to
            // 48 and a control to 32.
            PutZeros(out, o.kind == KindField ? 24 : 8);
        }
    }
    return out;
}

namespace {

bool BuildFormFile(const Context& ctx) {
    return WriteBytes(ctx, "frm.rr", EncodeForms(Layouts(ctx)));
}

}  // namespace

// The 00 prefix sorts this step ahead of those numbered 30 and 60.
BUILDER_STEP("00-frm.rr", BuildFormFile);

}  // namespace builder
