// Streaming XML: a parser over expat that refuses document type declarations (and with them
// entity expansion), and helpers that write escaped XML text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "memory_budget.h"

namespace excel_model::detail {

// Deeper than any part a spreadsheet writes; a file that nests deeper is refused.
inline constexpr int kMaxXmlDepth = 256;

// A part of the package that cannot be read; the reader adds the file's name.
struct PartError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Attributes as expat gives them: name, value, name, value, ..., null.
using XmlAttributes = const char**;

class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void startElement(std::string_view name, XmlAttributes attributes) = 0;
    virtual void endElement(std::string_view name) = 0;
    virtual void characters(std::string_view text) = 0;
};

class XmlParser {
public:
    XmlParser(XmlHandler& handler, std::string partName);
    ~XmlParser();
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    // Throws PartError for malformed XML, a DOCTYPE, nesting deeper than kMaxXmlDepth, or
    // whatever a handler threw.
    void feed(const char* data, std::size_t size, bool last);

    // Inside a handler: where the bytes of the current event end, counted in what was fed.
    uint64_t eventEnd() const;
    // Lines of the document that reached the handler by another way than this parser, so
    // that the line a refusal names is the document's.
    void skipLines(uint64_t lines);

private:
    struct Impl;
    Impl* impl_;
};

// At most the first few dozen characters of a text from a file, marked when cut, for a
// description that must stay short whatever the file holds.
std::string excerpt(std::string_view text);

// The name without its namespace prefix ("x:row" gives "row").
std::string_view localName(std::string_view name);
// The value of the attribute with this local name, or null.
const char* findAttribute(XmlAttributes attributes, std::string_view local);

// Escaped for element content or attribute values (quotes escaped too). Characters XML cannot
// carry (control characters, invalid UTF-8) are written the spreadsheet's way, as _xHHHH_,
// or as U+FFFD for invalid bytes, when `spreadsheetText` is set; a literal "_xHHHH_" is then
// protected as "_x005F_xHHHH_".
void appendEscaped(std::string& out, std::string_view text, bool spreadsheetText = false);
// Undoes the _xHHHH_ escapes of a cell text.
std::string unescapeSpreadsheetText(std::string_view text);

// Writes an element's start tag with the attributes as given (still open: no '>').
void appendStartTag(std::string& out, std::string_view name, XmlAttributes attributes);
void appendAttribute(std::string& out, std::string_view name, std::string_view value);

// Collects the XML of a subtree as it is parsed, re-serialized from the events. With a budget,
// what it collects is charged as it grows; take() hands the charge over with the text.
class XmlCapture {
public:
    XmlCapture() = default;
    explicit XmlCapture(MemoryBudget& budget) : budget_(&budget) {}

    void start(std::string_view name, XmlAttributes attributes);
    void end(std::string_view name);
    void text(std::string_view text);
    // Markup of our own, placed as it is.
    void raw(std::string_view xml);
    std::string take();
    const std::string& xml() const { return xml_; }

private:
    void charge();

    std::string xml_;
    bool open_ = false;  // a start tag still waits for its '>'
    MemoryBudget* budget_ = nullptr;
    std::size_t charged_ = 0;
};

}  // namespace excel_model::detail
