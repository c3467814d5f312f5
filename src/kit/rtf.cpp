// Reader of the rich text of our help pages.
#include "kit/rtf.h"

#include <cstring>

#include "platform/codepage.h"

namespace kit::rtf {
namespace {

constexpr int MaxDepth = 128;
constexpr int MaxWordLength = 32;

struct Colour3 {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

struct GroupState {
    Style style;
    Align align = Align::Left;
    bool skip = false;  // inside a destination we do not show
    bool colourTable = false;
    int unicodeSkip = 1;  // \uc: characters that stand in for each \u
};

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Destinations whose text is never shown.
bool IsSkippedDestination(const char* word) {
    static const char* const kSkipped[] = {
        "fonttbl",
        "stylesheet",
        "info",
        "pict",
        "header",
        "footer",
        "headerl",
        "headerr",
        "headerf",
        "footerl",
        "footerr",
        "footerf",
        "listtable",
        "listoverridetable",
        "revtbl",
        "generator",
        "rsidtbl",
        "xmlnstbl",
        "footnote",
        "annotation",
        "object",
        "fldinst",
        "themedata",
        "colorschememapping",
        "latentstyles",
        "datastore",
        "filetbl",
        "private",
        "title",
        "author",
        "operator",
        "company",
        "comment",
        "doccomm",
        "keywords",
        "subject",
        "bkmkstart",
        "bkmkend",
        "nonshppict",
        "shp",
        "shpinst",
        "userprops",
        "mmathPr",
        "pgdsctbl",
    };
    for (const char* name : kSkipped) {
        if (std::strcmp(word, name) == 0) return true;
    }
    return false;
}

class Reader {
public:
    Reader(const char* data, size_t size, Document* out) : p_(data), end_(data + size), out_(out) {}

    bool Run() {
        GroupState top;
        stack_[0] = top;
        depth_ = -1;  // the document's own group makes it 0
        while (p_ < end_) {
            char c = *p_++;
            if (c == '{') {
                if (!Push()) return false;
            } else if (c == '}') {
                if (depth_ <= 0) {
                    depth_ = -1;
                    break;  // the document's group is closed: anything after it is not ours
                }
                Pop();
            } else if (c == '\\') {
                ControlWord();
            } else if (c == '\r' || c == '\n') {
                // line ends of the file carry no meaning
            } else if (depth_ >= 0) {
                Text(static_cast<uint8_t>(c));
            }
        }
        EndParagraph(false);
        return true;
    }

private:
    GroupState& State() { return stack_[depth_ < 0 ? 0 : depth_]; }

    bool Push() {
        if (depth_ + 1 >= MaxDepth) return false;
        GroupState copy = depth_ >= 0 ? stack_[depth_] : GroupState{};
        copy.colourTable = false;
        stack_[++depth_] = copy;
        groupStart_ = true;
        return true;
    }

    void Pop() {
        --depth_;
        groupStart_ = false;
    }

    // Reads a control word or symbol after its backslash.
    void ControlWord() {
        bool atGroupStart = groupStart_;
        groupStart_ = false;
        if (p_ >= end_) return;
        char c = *p_;
        if (!IsLetter(c)) {
            ++p_;
            ControlSymbol(c, atGroupStart);
            return;
        }
        char word[MaxWordLength + 1];
        int length = 0;
        while (p_ < end_ && IsLetter(*p_)) {
            if (length < MaxWordLength) word[length++] = *p_;
            ++p_;
        }
        word[length] = '\0';
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        if (p_ < end_ && *p_ == '-' && p_ + 1 < end_ && IsDigit(p_[1])) {
            negative = true;
            ++p_;
        }
        int digits = 0;
        while (p_ < end_ && IsDigit(*p_)) {
            hasParam = true;
            if (digits < 10) param = param * 10 + (*p_ - '0');
            ++digits;
            ++p_;
        }
        if (negative) param = -param;
        if (p_ < end_ && *p_ == ' ') ++p_;
        if (depth_ < 0) return;
        Word(word, hasParam, static_cast<long>(param), atGroupStart);
    }

    void ControlSymbol(char c, bool atGroupStart) {
        if (depth_ < 0) return;
        switch (c) {
            case '\\':
            case '{':
            case '}':
                Text(static_cast<uint8_t>(c));
                break;
            case '~':
                Char(0x00A0);
                break;
            case '_':
                Char(0x2011);
                break;
            case '-':
                break;  // optional hyphen: we never break words
            case '*':
                if (atGroupStart) State().skip = true;
                break;
            case '\'': {
                if (end_ - p_ >= 2) {
                    int hi = HexValue(p_[0]);
                    int lo = HexValue(p_[1]);
                    if (hi >= 0 && lo >= 0) {
                        p_ += 2;
                        Byte(static_cast<uint8_t>(hi * 16 + lo));
                        break;
                    }
                }
                break;  // a broken escape stands for nothing
            }
            case '\r':
            case '\n':
                ParagraphMark();
                break;
            default:
                break;
        }
    }

    void Word(const char* w, bool hasParam, long param, bool atGroupStart) {
        GroupState& s = State();
        if (atGroupStart && IsSkippedDestination(w)) {
            s.skip = true;
            return;
        }
        if (std::strcmp(w, "colortbl") == 0) {
            s.colourTable = true;
            s.skip = true;
            colours_.clear();
            pending_ = Colour3{0, 0, 0};
            return;
        }
        if (std::strcmp(w, "bin") == 0) {
            // binary data: skip exactly that many bytes, never past the end
            long n = hasParam && param > 0 ? param : 0;
            size_t left = static_cast<size_t>(end_ - p_);
            p_ += static_cast<size_t>(n) < left ? static_cast<size_t>(n) : left;
            return;
        }
        if (s.colourTable) {
            uint8_t v = static_cast<uint8_t>(param < 0 ? 0 : (param > 255 ? 255 : param));
            if (std::strcmp(w, "red") == 0) pending_.red = v;
            if (std::strcmp(w, "green") == 0) pending_.green = v;
            if (std::strcmp(w, "blue") == 0) pending_.blue = v;
            return;
        }
        if (std::strcmp(w, "u") == 0 && hasParam) {
            long code = param;
            if (code < 0) code += 65536;
            if (!s.skip && code >= 0 && code <= 0x10FFFF) Char(static_cast<char32_t>(code));
            SkipFallback(s.unicodeSkip);
            return;
        }
        if (s.skip) return;
        bool on = !hasParam || param != 0;
        if (std::strcmp(w, "par") == 0) {
            ParagraphMark();
        } else if (std::strcmp(w, "line") == 0) {
            Char('\n');
        } else if (std::strcmp(w, "tab") == 0) {
            Char('\t');
        } else if (std::strcmp(w, "b") == 0) {
            s.style.bold = on;
        } else if (std::strcmp(w, "i") == 0) {
            s.style.italic = on;
        } else if (std::strcmp(w, "ul") == 0) {
            s.style.underline = on;
        } else if (std::strcmp(w, "ulnone") == 0) {
            s.style.underline = false;
        } else if (std::strcmp(w, "fs") == 0) {
            if (hasParam) s.style.halfPoints = param < 8 ? 8 : (param > 144 ? 144 : param);
        } else if (std::strcmp(w, "cf") == 0) {
            SetColour(s.style, hasParam ? param : 0);
        } else if (std::strcmp(w, "qc") == 0) {
            s.align = Align::Centre;
        } else if (std::strcmp(w, "ql") == 0 || std::strcmp(w, "qj") == 0) {
            s.align = Align::Left;
        } else if (std::strcmp(w, "qr") == 0) {
            s.align = Align::Right;
        } else if (std::strcmp(w, "pard") == 0) {
            s.align = Align::Left;
        } else if (std::strcmp(w, "plain") == 0) {
            s.style = Style{};
        } else if (std::strcmp(w, "uc") == 0) {
            if (hasParam) s.unicodeSkip = param < 0 ? 0 : (param > 8 ? 8 : param);
        } else if (std::strcmp(w, "emdash") == 0) {
            Char(0x2014);
        } else if (std::strcmp(w, "endash") == 0) {
            Char(0x2013);
        } else if (std::strcmp(w, "bullet") == 0) {
            Char(0x2022);
        } else if (std::strcmp(w, "lquote") == 0) {
            Char(0x2018);
        } else if (std::strcmp(w, "rquote") == 0) {
            Char(0x2019);
        } else if (std::strcmp(w, "ldblquote") == 0) {
            Char(0x201C);
        } else if (std::strcmp(w, "rdblquote") == 0) {
            Char(0x201D);
        }
        // every other control word is skipped
    }

    void SetColour(Style& style, long index) {
        if (index > 0 && static_cast<size_t>(index) < colours_.size()) {
            style.red = colours_[index].red;
            style.green = colours_[index].green;
            style.blue = colours_[index].blue;
        } else {
            style.red = style.green = style.blue = 0;  // 0 and unknown entries: the default
        }
    }

    // The characters that follow \u for readers without Unicode: one plain character,
    // one \'hh or one control word each; a group boundary ends the skipping.
    void SkipFallback(int count) {
        while (count > 0 && p_ < end_) {
            char c = *p_;
            if (c == '{' || c == '}') return;
            if (c == '\\') {
                if (p_ + 1 >= end_) {
                    p_ = end_;
                    return;
                }
                char n = p_[1];
                if (n == '\'') {
                    p_ += 2;
                    for (int i = 0; i < 2 && p_ < end_ && HexValue(*p_) >= 0; ++i) ++p_;
                } else if (IsLetter(n)) {
                    ++p_;
                    while (p_ < end_ && IsLetter(*p_)) ++p_;
                    if (p_ < end_ && *p_ == '-') ++p_;
                    while (p_ < end_ && IsDigit(*p_)) ++p_;
                    if (p_ < end_ && *p_ == ' ') ++p_;
                } else {
                    p_ += 2;
                }
            } else if (c == '\r' || c == '\n') {
                ++p_;
                continue;  // not counted
            } else {
                ++p_;
            }
            --count;
        }
    }

    void Text(uint8_t byte) {
        GroupState& s = State();
        if (s.colourTable) {
            if (byte == ';') {
                colours_.push_back(pending_);
                pending_ = Colour3{0, 0, 0};
            }
            return;
        }
        if (s.skip) return;
        Byte(byte);
    }

    void Byte(uint8_t byte) {
        if (State().skip) return;
        if (byte < 0x20) return;
        if (byte < 0x80) {
            Char(byte);
        } else {
            Char(platform::Cp1251ToUnicode(byte));
        }
    }

    void Char(char32_t c) {
        if (State().skip) return;
        Paragraph& para = Current();
        const Style& style = State().style;
        if (para.runs.empty() || !(para.runs.back().style == style)) {
            para.runs.push_back(rtf::Run{style, {}});
        }
        para.runs.back().text.push_back(c);
    }

    Paragraph& Current() {
        if (!open_) {
            out_->paragraphs.emplace_back();
            open_ = true;
        }
        return out_->paragraphs.back();
    }

    void ParagraphMark() {
        if (State().skip) return;
        Current();
        EndParagraph(true);
    }

    // Closes the open paragraph; the last one is kept only when it holds text.
    void EndParagraph(bool explicitEnd) {
        if (!open_) return;
        out_->paragraphs.back().align = State().align;
        if (!explicitEnd && out_->paragraphs.back().runs.empty()) out_->paragraphs.pop_back();
        open_ = false;
    }

    const char* p_;
    const char* end_;
    Document* out_;
    GroupState stack_[MaxDepth];
    int depth_ = -1;
    bool groupStart_ = false;
    bool open_ = false;
    std::vector<Colour3> colours_;
    Colour3 pending_{0, 0, 0};
};

}  // namespace

bool Parse(const char* data, size_t size, Document* out) {
    out->paragraphs.clear();
    if (data == nullptr) return false;
    size_t start = 0;
    while (start < size && (data[start] == ' ' || data[start] == '\r' || data[start] == '\n' ||
                            data[start] == '\t')) {
        ++start;
    }
    static const char kMagic[] = "{\\rtf";
    if (size - start < sizeof(kMagic) - 1 ||
        std::memcmp(data + start, kMagic, sizeof(kMagic) - 1) != 0) {
        return false;
    }
    Reader reader(data + start, size - start, out);
    if (!reader.Run()) {
        out->paragraphs.clear();
        return false;
    }
    return true;
}

}  // namespace kit::rtf
