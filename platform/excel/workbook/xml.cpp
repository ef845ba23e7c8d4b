/*
 * Wraps expat so that spreadsheet XML parts are parsed into XmlHandler callbacks, and provides the
 * helpers that write escaped XML back out. XmlParser builds an expat parser whose allocations are
 * counted against a per-thread cap, refuses document types and entity declarations, and limits
 * element depth. Each callback runs through Impl::guarded, which stores any exception, stops
 * expat, and lets feed rethrow it once XML_Parse returns. Callers pass input to feed in one or
 * more chunks and set last on the final one. On the writing side, appendEscaped handles XML
 * escaping and the _xHHHH_ spreadsheet escapes, and XmlCapture rebuilds captured elements into a
 * string that is charged to an optional budget as it grows.
 */
#include "xml.h"

#include <expat.h>

#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace excel_model::detail {

namespace {

// expat's buffers grow to hold the longest token (a start tag with its attributes, a name): no
// spreadsheet writes one anywhere near this long, and a part that holds one is refused.
constexpr std::size_t kMaxParserMemory = std::size_t{64} << 20;
// Bytes held by parser blocks allocated on this thread; every increase is checked first, so the
// count never exceeds kMaxParserMemory.
thread_local std::size_t parserMemory = 0;
// Set when a request is refused, so that feed can tell the memory cap apart from a syntax error,
// which expat reports the same way.
thread_local bool parserMemoryExhausted = false;

// Each block carries its size in front, so that the parsers' memory can be counted.
struct alignas(std::max_align_t) BlockHeader {
    std::size_t size;
};

// The test is written as a subtraction so it cannot overflow; for example, with 60 MiB held, a
// request for 5 MiB fails and raises the flag.
bool parserMemoryAllows(std::size_t more) {
    if (more <= kMaxParserMemory - parserMemory) return true;
    parserMemoryExhausted = true;
    return false;
}

void* parserMalloc(std::size_t size) {
    if (!parserMemoryAllows(size)) return nullptr;
    // The header sits in front of the block so that free and realloc can find its size one header
    // back. Its alignas keeps the returned pointer aligned the way malloc's is.
    auto* block = static_cast<BlockHeader*>(std::malloc(sizeof(BlockHeader) + size));
    if (!block) return nullptr;
    block->size = size;
    parserMemory += size;
    return block + 1;
}

void parserFree(void* memory) {
    if (!memory) return;
    auto* block = static_cast<BlockHeader*>(memory) - 1;
    parserMemory -= block->size;
    std::free(block);
}

void* parserRealloc(void* memory, std::size_t size) {
    if (!memory) return parserMalloc(size);
    auto* block = static_cast<BlockHeader*>(memory) - 1;
    const std::size_t old = block->size;
    // Only growth is checked, and shrinking is always allowed. If the check or realloc fails, the
    // old block stays valid and stays counted, as realloc's contract requires.
    if (size > old && !parserMemoryAllows(size - old)) return nullptr;
    block = static_cast<BlockHeader*>(std::realloc(block, sizeof(BlockHeader) + size));
    if (!block) return nullptr;
    parserMemory = parserMemory - old + size;
    block->size = size;
    return block + 1;
}

// Passed to XML_ParserCreate_MM so that every allocation of the parser goes through the counters
// above.
const XML_Memory_Handling_Suite kParserMemory = {&parserMalloc, &parserRealloc, &parserFree};

}  // namespace

struct XmlParser::Impl {
    XML_Parser parser = nullptr;
    XmlHandler* handler = nullptr;
    std::string partName;
    // Number of currently open elements, checked against kMaxXmlDepth in onStart.
    int depth = 0;
    // Added to expat's line number in error messages; it grows through skipLines.
    uint64_t skippedLines = 0;
    // Holds the first exception thrown by a handler. While it is set, later callbacks are ignored.
    std::exception_ptr failure;

    // Exceptions must not cross expat's C frames: stop the parser and rethrow after it returns.
    template <typename F>
    static void guarded(void* data, F&& f) {
        auto* self = static_cast<Impl*>(data);
        if (self->failure) return;
        try {
            f(*self);
        } catch (...) {
            self->failure = std::current_exception();
            XML_StopParser(self->parser, XML_FALSE);
        }
    }

    static void onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
        guarded(data, [&](Impl& self) {
            // The element that would push depth past kMaxXmlDepth is refused before the handler
            // sees it.
            if (++self.depth > kMaxXmlDepth) {
                throw PartError("'" + self.partName + "' nests elements deeper than " +
                                std::to_string(kMaxXmlDepth) + " levels");
            }
            self.handler->startElement(name, attributes);
        });
    }
    static void onEnd(void* data, const XML_Char* name) {
        guarded(data, [&](Impl& self) {
            --self.depth;
            self.handler->endElement(name);
        });
    }
    static void onText(void* data, const XML_Char* text, int length) {
        guarded(data, [&](Impl& self) {
            self.handler->characters(std::string_view(text, static_cast<std::size_t>(length)));
        });
    }
    // A document type is refused outright, so no internal subset and no entity it defines can
    // reach the handler.
    static void onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        guarded(data, [&](Impl& self) {
            throw PartError("'" + self.partName + "' declares a document type, which is refused");
        });
    }
    static void onEntity(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                         const XML_Char*, const XML_Char*, const XML_Char*) {
        guarded(data, [&](Impl& self) {
            throw PartError("'" + self.partName + "' declares an entity, which is refused");
        });
    }
};

// impl_ is deleted by hand on failure because the destructor does not run when a constructor
// throws. The UTF-8 argument makes expat read the input as UTF-8 whatever the document declares.
XmlParser::XmlParser(XmlHandler& handler, std::string partName) : impl_(new Impl) {
    impl_->handler = &handler;
    impl_->partName = std::move(partName);
    impl_->parser = XML_ParserCreate_MM("UTF-8", &kParserMemory, nullptr);
    if (!impl_->parser) {
        delete impl_;
        throw std::bad_alloc();
    }
    // The static handlers cast this user data back to Impl.
    XML_SetUserData(impl_->parser, impl_);
    XML_SetElementHandler(impl_->parser, &Impl::onStart, &Impl::onEnd);
    XML_SetCharacterDataHandler(impl_->parser, &Impl::onText);
    XML_SetStartDoctypeDeclHandler(impl_->parser, &Impl::onDoctype);
    XML_SetEntityDeclHandler(impl_->parser, &Impl::onEntity);
    // Parameter entities and external subsets are never parsed.
    XML_SetParamEntityParsing(impl_->parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmlParser::~XmlParser() {
    XML_ParserFree(impl_->parser);
    delete impl_;
}

// XML_Parse takes an int length, so the input is fed in pieces of at most 2^30 bytes, and only the
// last piece of a last call is final. For example, 3·2^30 bytes with last set take three passes,
// and only the third is final. A zero size with last set makes one final empty call.
void XmlParser::feed(const char* data, std::size_t size, bool last) {
    while (true) {
        const int piece = static_cast<int>(std::min<std::size_t>(size, 1 << 30));
        const bool final = last && static_cast<std::size_t>(piece) == size;
        // Cleared before each call so that the flag only reflects this call.
        parserMemoryExhausted = false;
        const XML_Status status = XML_Parse(impl_->parser, data, piece, final ? 1 : 0);
        if (impl_->failure) std::rethrow_exception(impl_->failure);
        // Reported as a size limit of 64 MiB rather than as the generic out-of-memory error.
        if (status != XML_STATUS_OK && parserMemoryExhausted) {
            throw PartError("'" + impl_->partName + "' holds a tag or name longer than " +
                            std::to_string(kMaxParserMemory >> 20) + " MiB");
        }
        if (status != XML_STATUS_OK) {
            throw PartError("'" + impl_->partName + "' is not well-formed XML (" +
                            XML_ErrorString(XML_GetErrorCode(impl_->parser)) + " at line " +
                            std::to_string(XML_GetCurrentLineNumber(impl_->parser) + impl_->skippedLines) + ")");
        }
        data += piece;
        size -= static_cast<std::size_t>(piece);
        if (size == 0) break;
    }
}

// Within a callback, this gives the offset just past the event being reported: the event's start
// index plus its byte count.
uint64_t XmlParser::eventEnd() const {
    return static_cast<uint64_t>(XML_GetCurrentByteIndex(impl_->parser)) +
           static_cast<uint64_t>(XML_GetCurrentByteCount(impl_->parser));
}

void XmlParser::skipLines(uint64_t lines) { impl_->skippedLines += lines; }

// Trims to 40 bytes and then backs up over UTF-8 continuation bytes, so a character at the cut is
// dropped whole rather than split.
std::string excerpt(std::string_view text) {
    constexpr std::size_t kLength = 40;
    if (text.size() <= kLength) return std::string(text);
    std::size_t cut = kLength;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    return std::string(text.substr(0, cut)) + "...";
}

// Drops the prefix up to the first colon, so "x:row" gives "row"; a name without a colon is
// returned unchanged.
std::string_view localName(std::string_view name) {
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// Walks expat's null-terminated name/value array and matches by local name, ignoring the prefix.
// The first match wins, and nullptr means the attribute is absent.
const char* findAttribute(XmlAttributes attributes, std::string_view local) {
    for (auto a = attributes; *a; a += 2) {
        if (localName(a[0]) == local) return a[1];
    }
    return nullptr;
}

namespace {

// Length of the valid UTF-8 sequence at text[i], or 0.
std::size_t utf8Length(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b = byte(i);
    std::size_t length;
    uint32_t code;
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) { length = 2; code = b & 0x1F; }
    else if ((b & 0xF0) == 0xE0) { length = 3; code = b & 0x0F; }
    else if ((b & 0xF8) == 0xF0) { length = 4; code = b & 0x07; }
    else return 0;
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // The smallest code point for each length rejects overlong forms; for example, C0 80 decodes
    // to 0, which is below 0x80, so it gives 0. Surrogates and values past U+10FFFF are rejected
    // as well.
    const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    // U+FFFE and U+FFFF are not XML characters either.
    if (code == 0xFFFE || code == 0xFFFF) return 0;
    return length;
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Matches exactly seven bytes of the form _xHHHH_, with any case of hex digit.
bool escapeAt(std::string_view text, std::size_t i) {
    return i + 7 <= text.size() && text[i] == '_' && text[i + 1] == 'x' && isHex(text[i + 2]) &&
           isHex(text[i + 3]) && isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == '_';
}

void appendHexEscape(std::string& out, unsigned value) {
    static const char digits[] = "0123456789ABCDEF";
    out += "_x";
    // Always writes four uppercase digits; for example, 0x1 gives _x0001_.
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(value >> shift) & 0xF];
    out += '_';
}

}  // namespace

// Tab, newline and CR become character references so that attribute-value normalization does not
// turn them into spaces. Other bytes below 0x20 are not XML characters: they are dropped, or
// written as _xHHHH_ in spreadsheet text. Each invalid UTF-8 byte becomes U+FFFD.
void appendEscaped(std::string& out, std::string_view text, bool spreadsheetText) {
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '&': out += "&amp;"; ++i; continue;
        case '<': out += "&lt;"; ++i; continue;
        case '>': out += "&gt;"; ++i; continue;
        case '"': out += "&quot;"; ++i; continue;
        case '\t': out += "&#9;"; ++i; continue;
        case '\n': out += "&#10;"; ++i; continue;
        case '\r': out += "&#13;"; ++i; continue;
        default: break;
        }
        if (u < 0x20) {
            if (spreadsheetText) appendHexEscape(out, u);
            ++i;
            continue;
        }
        // A literal escape in spreadsheet text has its underscore escaped so that readers do not
        // decode it: "_x0041_" is written as "_x005F_x0041_".
        if (spreadsheetText && escapeAt(text, i)) {
            out += "_x005F_";  // the underscore itself, escaped
            ++i;
            continue;
        }
        if (u < 0x80) {
            out += c;
            ++i;
            continue;
        }
        const std::size_t length = utf8Length(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
}

std::string unescapeSpreadsheetText(std::string_view text) {
    // Text without "_x" cannot hold an escape and is returned as is.
    if (text.find("_x") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (escapeAt(text, i)) {
            // stoul cannot fail here because escapeAt has already checked the four hex digits.
            // Since the value is at most FFFF, three UTF-8 bytes always suffice.
            const unsigned value = static_cast<unsigned>(std::stoul(std::string(text.substr(i + 2, 4)), nullptr, 16));
            if (value < 0x80) {
                out += static_cast<char>(value);
            } else if (value < 0x800) {
                out += static_cast<char>(0xC0 | (value >> 6));
                out += static_cast<char>(0x80 | (value & 0x3F));
            } else if (value >= 0xD800 && value <= 0xDFFF) {
                out += "\xEF\xBF\xBD";
            } else {
                out += static_cast<char>(0xE0 | (value >> 12));
                out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (value & 0x3F));
            }
            // Skipping the whole escape undoes appendEscaped: "_x005F_x0041_" gives "_", and the
            // remaining "x0041_" is copied, giving "_x0041_".
            i += 7;
        } else {
            out += text[i++];
        }
    }
    return out;
}

void appendAttribute(std::string& out, std::string_view name, std::string_view value) {
    out += ' ';
    out += name;
    out += "=\"";
    appendEscaped(out, value);
    out += '"';
}

// Leaves the tag unclosed so that the caller can finish it with ">" or "/>".
void appendStartTag(std::string& out, std::string_view name, XmlAttributes attributes) {
    out += '<';
    out += name;
    for (auto a = attributes; *a; a += 2) appendAttribute(out, a[0], a[1]);
}

// Charges only the growth since the last charge, which charged_ records.
void XmlCapture::charge() {
    if (!budget_ || xml_.size() <= charged_) return;
    budget_->charge(xml_.size() - charged_);
    charged_ = xml_.size();
}

void XmlCapture::start(std::string_view name, XmlAttributes attributes) {
    // open_ means the last start tag still lacks its ">"; it is closed here before a sibling or
    // child is written.
    if (open_) xml_ += '>';
    appendStartTag(xml_, name, attributes);
    open_ = true;
    charge();
}

void XmlCapture::end(std::string_view name) {
    // An element that got no content is closed as an empty-element tag.
    if (open_) {
        xml_ += "/>";
        open_ = false;
        return;
    }
    xml_ += "</";
    xml_ += name;
    xml_ += '>';
    charge();
}

void XmlCapture::text(std::string_view text) {
    if (open_) {
        xml_ += '>';
        open_ = false;
    }
    appendEscaped(xml_, text);
    charge();
}

void XmlCapture::raw(std::string_view xml) {
    if (xml.empty()) return;
    if (open_) {
        xml_ += '>';
        open_ = false;
    }
    xml_ += xml;
    charge();
}

// Resets the state so the capture can be reused, and clears xml_ because a moved-from string is
// left in an unspecified state.
std::string XmlCapture::take() {
    open_ = false;
    charged_ = 0;
    std::string taken = std::move(xml_);
    xml_.clear();
    return taken;
}

}  // namespace excel_model::detail
