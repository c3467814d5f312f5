#include "platform/registry.h"


#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/files.h"
#include "platform/install_layout.h"

namespace platform {
namespace {

std::string Trim(const std::string& text) {
    size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string::npos) return {};
    size_t end = text.find_last_not_of(" \t\r\n");
    return text.substr(begin, end - begin + 1);
}

// Case-insensitive and whole: a zero byte inside a damaged store's name does not end
// the comparison early.
bool SameText(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(uint8_t(a[i])) != std::tolower(uint8_t(b[i]))) return false;
    return true;
}

bool SameName(const std::string& a, const char* b) {
    return SameText(a, b);
}

bool ExplicitStore() {
    const char* path = std::getenv("QUILLOMAR_REGISTRY");
    return path && *path;
}

// Registry names ignore case; a key may be written with or without its leading '\'.
bool SameKey(const std::string& a, const char* b) {
    std::string left = a;
    std::string right = b;
    if (!left.empty() && left[0] == '\\') left.erase(0, 1);
    if (!right.empty() && right[0] == '\\') right.erase(0, 1);
    return SameText(left, right);
}

// The store's text; false when it is missing or refused (said once per store).
bool StoreText(const std::string& path, std::string& text) {
    FileRead result = ReadBoundedFile(path.c_str(), text);
    static std::string refused;
    if (result != FileRead::Read && result != FileRead::Missing && refused != path) {
        SayRefused(result, "the registry store", path.c_str());
        refused = path;
    }
    return result == FileRead::Read;
}

bool ReadStore(const char* key, const char* value, std::string& out) {
    std::string text;
    if (!StoreText(RegistryStorePath(), text)) return false;
    std::istringstream in(text);
    std::string line;
    bool inKey = false;
    bool found = false;
    while (std::getline(in, line)) {
        std::string body = Trim(line);
        if (body.empty() || body[0] == ';' || body[0] == '#') continue;
        if (body.front() == '[' && body.back() == ']') {
            inKey = SameKey(body.substr(1, body.size() - 2), key);
            continue;
        }
        if (!inKey) continue;
        size_t equals = body.find('=');
        if (equals == std::string::npos) continue;
        if (SameName(Trim(body.substr(0, equals)), value)) {
            out = Trim(body.substr(equals + 1));
            found = true;  // the last line for a name wins
        }
    }
    return found;
}

}  // namespace

std::string RegistryStorePath() {
    if (ExplicitStore()) return std::getenv("QUILLOMAR_REGISTRY");
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && *config == '/') {
        base = config;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : ".") + "/.config";
    }
    return base + "/quillomar/registry.ini";
}

bool RegistryReadString(const char* key, const char* value, std::string& out) {
    if (ReadStore(key, value, out)) return true;
    // A store named on purpose is taken as it stands; the player's own store falls
    // back to the built-in data folder (the build's, or the installed one), so the
    // game starts with no set-up.
    if (!ExplicitStore() && SameKey(key, GameRegistryKey) && SameName("InstallDir", value)) {
        out = BuiltInDataDir();
        return true;
    }
    return false;
}

bool RegistryReadInt(const char* key, const char* value, long& out) {
    std::string text;
    if (!RegistryReadString(key, value, text) || text.empty()) return false;
    char* end = nullptr;
    long number = std::strtol(text.c_str(), &end, 0);
    if (*end != '\0') return false;
    out = number;
    return true;
}

bool RegistryWriteString(const char* key, const char* value, const char* data) {
    std::string path = RegistryStorePath();
    std::vector<std::string> lines;
    {
        std::string text;
        // A store that is there but refused is not replaced by one holding this entry only.
        if (!StoreText(path, text) && FileExists(path.c_str())) return false;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
    }
    std::string entry = std::string(value) + "=" + data;
    // The reader takes the last line for a name in any section of the key, so that is
    // the line replaced; without one, the entry goes at the end of the key's last section.
    bool inKey = false;
    size_t lastMatch = std::string::npos;
    size_t keyEnd = std::string::npos;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string body = Trim(lines[i]);
        if (!body.empty() && body.front() == '[' && body.back() == ']') {
            inKey = SameKey(body.substr(1, body.size() - 2), key);
            if (inKey) keyEnd = i + 1;
            continue;
        }
        if (!inKey) continue;
        if (!body.empty()) keyEnd = i + 1;
        size_t equals = body.find('=');
        if (equals != std::string::npos && SameName(Trim(body.substr(0, equals)), value))
            lastMatch = i;
    }
    if (lastMatch != std::string::npos) {
        lines[lastMatch] = entry;
    } else if (keyEnd == std::string::npos) {
        lines.push_back(std::string("[") + key + "]");
        lines.push_back(entry);
    } else {
        lines.insert(lines.begin() + static_cast<long>(keyEnd), entry);
    }
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        std::string dir = path.substr(0, slash);
        // Make the folders one by one, as mkdir -p would.
        for (size_t pos = 1; pos <= dir.size(); ++pos) {
            if (pos == dir.size() || dir[pos] == '/') MakeDirectory(dir.substr(0, pos).c_str());
        }
    }
    return WriteFileAtomically(path.c_str(), text.data(), text.size());
}

}  // namespace platform
