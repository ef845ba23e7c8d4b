#include "cell_scanner.h"

#include "testing.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace excel_model {

namespace {
bool cellScannerOn = true;
}  // namespace

void testing::useCellScanner(bool on) { cellScannerOn = on; }

namespace detail {

namespace {

// The longest construct (a tag, a text) the scanner waits for before it leaves it to the parser.
constexpr std::size_t kMaxPending = std::size_t{1} << 20;
// Below <sheetData>: row, c, is, r, rPr and its children, with room to spare.
constexpr std::size_t kMaxScannerDepth = 8;
constexpr uint64_t kNowhere = std::numeric_limits<uint64_t>::max();

// What a byte is to the scanner.
enum ByteClass : uint8_t {
    kNameStart = 1,
    kName = 2,     // in a name after its first character
    kSpecial = 4,  // in text, needs a closer look: markup, entities, control characters, non-ASCII
};
const std::array<uint8_t, 256> kClass = [] {
    std::array<uint8_t, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        const bool start = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
        const bool name = start || (c >= '0' && c <= '9') || c == '-' || c == '.';
        const bool special = (c < 0x20 && c != '\t' && c != '\n') || c >= 0x80 || c == '&' || c == ']' || c == '<';
        classes[c] = static_cast<uint8_t>((start ? kNameStart : 0) | (name ? kName : 0) | (special ? kSpecial : 0));
    }
    return classes;
}();

uint8_t classOf(char c) { return kClass[static_cast<unsigned char>(c)]; }
bool isNameStart(char c) { return classOf(c) & kNameStart; }
bool isNameChar(char c) { return classOf(c) & kName; }
bool isSpecial(char c) { return classOf(c) & kSpecial; }
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }

void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool isXmlCharacter(uint32_t code) {
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF) ||
           (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// The length of the UTF-8 sequence of an XML character at text[i] (a lead byte of 0x80 or
// more), or 0.
std::size_t characterLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length;
    uint32_t code;
    if ((lead & 0xE0) == 0xC0) { length = 2; code = lead & 0x1F; }
    else if ((lead & 0xF0) == 0xE0) { length = 3; code = lead & 0x0F; }
    else if ((lead & 0xF8) == 0xF0) { length = 4; code = lead & 0x07; }
    else return 0;
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    return code >= kSmallest[length] && isXmlCharacter(code) ? length : 0;
}

// The character of the entity reference at text[i] ('&'), appended to `out`; the reference's
// length, or 0 for one the scanner leaves to the parser.
std::size_t decodeReference(std::string_view text, std::size_t i, std::string& out) {
    const std::size_t semicolon = text.find(';', i);
    if (semicolon == std::string_view::npos || semicolon - i > 12) return 0;
    const std::string_view name = text.substr(i + 1, semicolon - i - 1);
    static constexpr std::pair<std::string_view, char> kPredefined[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [entity, character] : kPredefined) {
        if (name == entity) {
            out += character;
            return semicolon - i + 1;
        }
    }
    if (name.size() < 2 || name[0] != '#') return 0;
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty()) return 0;
    uint32_t code = 0;
    for (const char c : digits) {
        uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        else if (hex && c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
        else return 0;
        code = code * (hex ? 16 : 10) + digit;
        if (code > 0x10FFFF) return 0;
    }
    if (!isXmlCharacter(code)) return 0;
    appendUtf8(out, code);
    return semicolon - i + 1;
}

// Text or an attribute's value as the parser gives it (references replaced; in a value,
// tabs and line feeds as spaces), appended to `out`; false for anything the scanner leaves
// to the parser.
bool decode(std::string_view raw, bool attribute, std::string& out) {
    for (std::size_t i = 0; i < raw.size();) {
        const char c = raw[i];
        const auto byte = static_cast<unsigned char>(c);
        if (!isSpecial(c)) {
            out += attribute && isSpace(c) ? ' ' : c;
            ++i;
        } else if (c == '&') {
            const std::size_t length = decodeReference(raw, i, out);
            if (length == 0) return false;
            i += length;
        } else if (c == ']') {
            if (!attribute && raw.substr(i, 3) == "]]>") return false;
            out += c;
            ++i;
        } else if (byte >= 0x80) {
            const std::size_t length = characterLength(raw, i);
            if (length == 0) return false;
            out.append(raw.substr(i, length));
            i += length;
        } else {
            return false;  // '<', a carriage return or a control character
        }
    }
    return true;
}

uint64_t lines(std::string_view text) {
    uint64_t count = 0;
    for (const char* at = text.data(), *end = text.data() + text.size();
         (at = static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) != nullptr; ++at) {
        ++count;
    }
    return count;
}

bool plain(std::string_view raw) {
    for (const char c : raw) {
        if (isSpecial(c)) return false;
    }
    return true;
}

// Where the first of `c` is in text from `from`; short distances are the rule, so a plain loop.
std::size_t findFrom(std::string_view text, std::size_t from, char c) {
    while (from < text.size() && text[from] != c) ++from;
    return from == text.size() ? std::string_view::npos : from;
}

// Scans the content of <sheetData>, handing each construct to the reader as the parser would.
class Scanner {
public:
    enum class Stop { NeedMore, End, HandOver };

    explicit Scanner(XmlHandler& reader) : reader_(reader) {}

    void start(std::string_view sheetDataName) {
        sheetDataName_ = sheetDataName;
        open_.clear();
    }
    // Scans `text` from its start; `used` is what was taken, up to where it stopped.
    Stop scan(std::string_view text, std::size_t& used);
    // The elements open where the scanner stopped, outermost first.
    const std::vector<std::string>& open() const { return open_; }

private:
    enum class Tag { Incomplete, Refused, Start, Empty };
    Tag startTag(std::string_view text, std::size_t& at);
    bool characters(std::string_view raw, bool special);

    XmlHandler& reader_;
    std::string sheetDataName_;
    std::vector<std::string> open_;
    std::string values_;  // the tag's attributes, each name and value ending in a NUL
    std::vector<std::size_t> offsets_;
    std::vector<const char*> attributes_;
    std::string text_;
};

Scanner::Stop Scanner::scan(std::string_view text, std::size_t& used) {
    std::size_t at = 0;
    while (true) {
        used = at;
        if (at == text.size()) return Stop::NeedMore;
        if (text[at] != '<') {
            // Text, up to the next markup: handed on as it stands unless it needs decoding.
            std::size_t lt = at;
            bool special = false;
            while (lt < text.size() && text[lt] != '<') special |= isSpecial(text[lt++]);
            if (lt == text.size()) return Stop::NeedMore;
            if (!characters(text.substr(at, lt - at), special)) return Stop::HandOver;
            at = lt;
            continue;
        }
        if (at + 1 == text.size()) return Stop::NeedMore;
        if (text[at + 1] == '/') {
            std::size_t end = at + 2;
            while (end < text.size() && isNameChar(text[end])) ++end;
            const std::string_view name = text.substr(at + 2, end - at - 2);
            while (end < text.size() && isSpace(text[end])) ++end;
            if (end == text.size()) return Stop::NeedMore;
            if (text[end] != '>' || name.empty() || !isNameStart(name[0])) return Stop::HandOver;
            if (open_.empty()) return name == sheetDataName_ ? Stop::End : Stop::HandOver;
            const std::string& top = open_.back();
            if (name.size() != top.size() || std::memcmp(name.data(), top.data(), name.size()) != 0) {
                return Stop::HandOver;
            }
            reader_.endElement(name);
            open_.pop_back();
            at = end + 1;
            continue;
        }
        std::size_t end = at;
        switch (startTag(text, end)) {
        case Tag::Incomplete: return Stop::NeedMore;
        case Tag::Refused: return Stop::HandOver;
        case Tag::Start:
        case Tag::Empty: break;
        }
        at = end;
    }
}

Scanner::Tag Scanner::startTag(std::string_view text, std::size_t& at) {
    std::size_t i = at + 1;
    if (!isNameStart(text[i])) return Tag::Refused;
    while (i < text.size() && isNameChar(text[i])) ++i;
    const std::string_view name = text.substr(at + 1, i - at - 1);
    values_.clear();
    offsets_.clear();
    bool empty = false;
    while (true) {
        const std::size_t spaceStart = i;
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i == text.size()) return Tag::Incomplete;
        if (text[i] == '>') break;
        if (text[i] == '/') {
            if (i + 1 == text.size()) return Tag::Incomplete;
            if (text[i + 1] != '>') return Tag::Refused;
            empty = true;
            ++i;
            break;
        }
        if (i == spaceStart || !isNameStart(text[i])) return Tag::Refused;
        const std::size_t nameStart = i;
        while (i < text.size() && isNameChar(text[i])) ++i;
        const std::string_view attribute = text.substr(nameStart, i - nameStart);
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i == text.size()) return Tag::Incomplete;
        if (text[i] != '=') return Tag::Refused;
        ++i;
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i == text.size()) return Tag::Incomplete;
        const char quote = text[i];
        if (quote != '"' && quote != '\'') return Tag::Refused;
        const std::size_t close = findFrom(text, i + 1, quote);
        if (close == std::string_view::npos) return Tag::Incomplete;
        for (std::size_t k = 0; k < offsets_.size(); k += 2) {
            if (std::string_view(values_.data() + offsets_[k]) == attribute) return Tag::Refused;
        }
        offsets_.push_back(values_.size());
        values_.append(attribute);
        values_ += '\0';
        offsets_.push_back(values_.size());
        const std::string_view value = text.substr(i + 1, close - i - 1);
        if (plain(value) && value.find_first_of("\t\n") == std::string_view::npos) {
            values_.append(value);
        } else if (!decode(value, true, values_)) {
            return Tag::Refused;
        }
        values_ += '\0';
        i = close + 1;
    }
    if (!empty && open_.size() >= kMaxScannerDepth) return Tag::Refused;
    attributes_.clear();
    for (const std::size_t offset : offsets_) attributes_.push_back(values_.data() + offset);
    attributes_.push_back(nullptr);
    reader_.startElement(name, attributes_.data());
    if (empty) {
        reader_.endElement(name);
    } else {
        open_.emplace_back(name);
    }
    at = i + 1;
    return empty ? Tag::Empty : Tag::Start;
}

bool Scanner::characters(std::string_view raw, bool special) {
    if (!special) {
        reader_.characters(raw);
        return true;
    }
    text_.clear();
    if (!decode(raw, false, text_)) return false;
    if (!text_.empty()) reader_.characters(text_);
    return true;
}

// Passes the parser's events on to the reader, noting where <sheetData> starts and where the
// elements in it end, and leaving out the start tags replayed to bring the parser to where the
// scanner stopped.
class Watcher : public XmlHandler {
public:
    explicit Watcher(XmlHandler& reader) : reader_(reader) {}

    XmlParser* parser = nullptr;
    bool replaying = false;
    int depth = 0;
    bool inSheetData = false;
    std::string sheetDataName;
    uint64_t enteredAt = kNowhere;  // where the start tag of <sheetData> ended
    uint64_t childEndedAt = kNowhere;  // where the last element directly in it ended

    void startElement(std::string_view name, XmlAttributes attributes) override {
        ++depth;
        if (replaying) return;
        if (depth == 2 && localName(name) == "sheetData") {
            inSheetData = true;
            sheetDataName = name;
            enteredAt = parser->eventEnd();
        }
        reader_.startElement(name, attributes);
    }
    void endElement(std::string_view name) override {
        const int ended = depth--;
        if (ended == 2) inSheetData = false;
        if (ended == 3 && inSheetData) childEndedAt = parser->eventEnd();
        reader_.endElement(name);
    }
    void characters(std::string_view text) override {
        if (!replaying) reader_.characters(text);
    }

private:
    XmlHandler& reader_;
};

// Hands the part's bytes to the parser or the scanner, as where they stand allows.
class SheetStream {
public:
    SheetStream(XmlHandler& reader, const std::string& entry)
        : watcher_(reader), parser_(watcher_, entry), scanner_(reader) {
        watcher_.parser = &parser_;
    }

    void feed(const char* data, std::size_t size, bool last) {
        pending_.append(data, size);
        std::size_t at = 0;
        while (!step(at, last)) {
        }
        pending_.erase(0, at);
    }

private:
    // Where the parser reads, it is given the bytes up to the end of the next tag that may
    // let the scanner take over: the start of <sheetData>, the end of a row.
    enum class Mode { FindSheetData, Scan, FindRowEnd, Rest };

    // Handles pending_ from `at`; true once it waits for more bytes (or is done).
    bool step(std::size_t& at, bool last) {
        const std::string_view rest = std::string_view(pending_).substr(at);
        switch (mode_) {
        case Mode::Rest:
            toParser(rest, last);
            at = pending_.size();
            return true;
        case Mode::FindSheetData:
        case Mode::FindRowEnd: {
            const bool findSheetData = mode_ == Mode::FindSheetData;
            const std::string_view pattern = findSheetData ? "sheetData" : "row>";
            const std::size_t found = rest.find(pattern);
            std::size_t cut = found == std::string_view::npos ? found : found + pattern.size();
            if (findSheetData && found != std::string_view::npos) cut = rest.find('>', cut);
            if (cut == std::string_view::npos) {
                if (last) {
                    toParser(rest, true);
                    at = pending_.size();
                    return true;
                }
                // Up to where the pattern may begin: the bytes after it are still to come.
                const std::size_t safe = found != std::string_view::npos
                                             ? found
                                             : rest.size() - std::min(rest.size(), pattern.size());
                toParser(rest.substr(0, safe), false);
                at += safe;
                return true;
            }
            if (findSheetData) ++cut;
            toParser(rest.substr(0, cut), false);
            at += cut;
            const uint64_t mark = findSheetData ? watcher_.enteredAt : watcher_.childEndedAt;
            if (cellScannerOn && watcher_.inSheetData && watcher_.depth == 2 && mark == fed_) {
                scanner_.start(watcher_.sheetDataName);
                mode_ = Mode::Scan;
            } else if (!watcher_.inSheetData && watcher_.enteredAt != kNowhere) {
                mode_ = Mode::Rest;
            }
            return false;
        }
        case Mode::Scan: {
            std::size_t used = 0;
            Scanner::Stop stop = scanner_.scan(rest, used);
            parser_.skipLines(lines(rest.substr(0, used)));
            at += used;
            if (stop == Scanner::Stop::NeedMore) {
                if (!last && rest.size() - used <= kMaxPending) return true;
                stop = Scanner::Stop::HandOver;
            }
            // The parser goes on from here, once it has the elements the scanner has open.
            watcher_.replaying = true;
            for (const std::string& name : scanner_.open()) toParser("<" + name + ">", false);
            watcher_.replaying = false;
            mode_ = Mode::FindRowEnd;
            return false;
        }
        }
        return true;
    }

    void toParser(std::string_view bytes, bool last) {
        parser_.feed(bytes.data(), bytes.size(), last);
        fed_ += bytes.size();
    }

    Watcher watcher_;
    XmlParser parser_;
    Scanner scanner_;
    Mode mode_ = Mode::FindSheetData;
    std::string pending_;  // received, and given neither to the parser nor to the scanner
    uint64_t fed_ = 0;     // given to the parser, the replayed start tags included
};

}  // namespace

void streamWorksheet(XmlHandler& handler, const std::string& entry, ZipReader& zip) {
    SheetStream stream(handler, entry);
    zip.stream(entry, ZipReader::kMaxStreamedEntry,
               [&](const char* data, std::size_t size, bool last) { stream.feed(data, size, last); });
}

}  // namespace detail
}  // namespace excel_model
