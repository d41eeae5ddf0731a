/*
 * Turns XML text into a tree of XmlNode values in one forward pass, with a stack of pointers to
 * the elements still open. Character data goes to the innermost open element, an opening tag adds
 * a child there, and a closing tag pops one level whatever name it carries. Entities are decoded
 * while text and attribute values are stored, so users of the tree see plain strings. Nesting can
 * be very deep, so both building and releasing the tree avoid recursion.
 */
#include "lens/xml_reader.h"

#include <cstdlib>

#include "platform/text_trim.h"

namespace {

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// `name` still starts with '#', which the caller has checked. "#x41" and "#65" both give 'A'; "#"
// alone reads as 0 and "#233" is above ASCII, so both give '?'.
char numericReference(const std::string& name) {
    long value = 0;
    if (name.size() >= 2 && name[1] == 'x') {
        value = std::strtol(name.c_str() + 2, nullptr, 16);
    } else {
        value = std::strtol(name.c_str() + 1, nullptr, 10);
    }
    if (value >= 1 && value <= 127) return static_cast<char>(value);
    return '?';
}

// Reads the attributes of an opening tag's content from `pos`; stops quietly at
// the first thing that is not name="value" or name='value'.
void readAttributes(std::string_view content, size_t pos, XmlNode& node) {
    while (true) {
        while (pos < content.size() && isAsciiSpace(content[pos])) ++pos;
        if (pos >= content.size()) return;
        const size_t equals = content.find('=', pos);
        if (equals == std::string_view::npos) return;
        std::string name = trimWhitespace(content.substr(pos, equals - pos));
        pos = equals + 1;
        while (pos < content.size() && isAsciiSpace(content[pos])) ++pos;
        if (pos >= content.size()) return;
        const char quote = content[pos];
        if (quote != '"' && quote != '\'') return;
        const size_t close = content.find(quote, pos + 1);
        if (close == std::string_view::npos) return;
        const std::string_view value = content.substr(pos + 1, close - pos - 1);
        // The last of two equal names wins. The closing quote is found before decoding, so an
        // encoded quote inside the value does not end it.
        node.attributes[name] = value.find('&') == std::string_view::npos ? std::string(value) : decodeXmlEntities(value);
        pos = close + 1;
    }
}

}  // namespace

XmlNode::~XmlNode() {
    if (children.empty()) return;
    // Every node taken from the list gives its children to the list before it
    // goes, so each node is destroyed with no children left.
    std::vector<XmlNode> pending = std::move(children);
    // For a chain a, b, c the destructor of a takes b, b hands c to the list and goes empty, then
    // c follows. Emptied nodes return at the first line of their own destructor, so the call depth
    // does not grow with the nesting.
    while (!pending.empty()) {
        XmlNode last = std::move(pending.back());
        pending.pop_back();
        for (XmlNode& child : last.children) pending.push_back(std::move(child));
        last.children.clear();
    }
}

// The result points into `children` and holds only until that vector is changed or destroyed.
const XmlNode* XmlNode::findChild(std::string_view childName) const {
    const XmlNode* first = nullptr;
    for (const XmlNode& child : children) {
        if (child.name != childName) continue;
        if (!child.attributes.contains("lang")) return &child;
        if (!first) first = &child;
    }
    return first;
}

float XmlNode::attrFloat(std::string_view attribute, float fallback) const {
    const auto found = attributes.find(attribute);
    if (found == attributes.end()) return fallback;
    // Text that is no number gives 0, not the fallback, and "1.5mm" gives 1.5. atof expects the
    // decimal point of the current C locale.
    return static_cast<float>(std::atof(found->second.c_str()));
}

std::string decodeXmlEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c != '&') {
            out += c;
            ++pos;
            continue;
        }
        const size_t semicolon = text.find(';', pos + 1);
        if (semicolon == std::string_view::npos) {
            out += c;
            ++pos;
            continue;
        }
        // Reading resumes after the ';', so decoded output is not decoded again: "&amp;lt;"
        // becomes "&lt;" and stays so.
        const std::string name(text.substr(pos + 1, semicolon - pos - 1));
        if (name == "amp") out += '&';
        else if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else if (!name.empty() && name[0] == '#') out += numericReference(name);
        pos = semicolon + 1;
    }
    return out;
}

bool parseXml(std::string_view document, XmlNode& root) {
    // Only the innermost open element receives children, so pointers to the
    // outer open elements stay valid while their last child grows.
    std::vector<XmlNode*> open{&root};
    size_t pos = 0;
    while (pos < document.size()) {
        if (document[pos] != '<') {
            size_t next = document.find('<', pos);
            if (next == std::string_view::npos) next = document.size();
            const std::string_view data = document.substr(pos, next - pos);
            if (data.find('&') == std::string_view::npos) open.back()->text.append(data);
            else open.back()->text += decodeXmlEntities(data);
            pos = next;
            continue;
        }
        const std::string_view rest = document.substr(pos);
        // Must come before the "<!" test, which matches comments too but would stop at the first
        // '>' inside one.
        if (rest.starts_with("<!--")) {
            const size_t end = document.find("-->", pos);
            pos = end == std::string_view::npos ? document.size() : end + 3;
            continue;
        }
        if (rest.starts_with("<?") || rest.starts_with("<!")) {
            const size_t end = document.find('>', pos);
            pos = end == std::string_view::npos ? document.size() : end + 1;
            continue;
        }
        const size_t close = document.find('>', pos + 1);
        if (close == std::string_view::npos) return false;
        std::string_view content = document.substr(pos + 1, close - pos - 1);
        pos = close + 1;
        if (content.starts_with('/')) {
            // The root never leaves the stack, so open.back() stays valid and a surplus closing
            // tag is ignored.
            if (open.size() > 1) {
                trimWhitespaceInPlace(open.back()->text);  // most element texts are whitespace only
                open.pop_back();
            }
            continue;
        }
        const bool empty = content.ends_with('/');
        // The slash goes before the name is read; otherwise an empty element without attributes
        // would keep it in its name.
        if (empty) content.remove_suffix(1);
        size_t nameEnd = 0;
        while (nameEnd < content.size() && !isAsciiSpace(content[nameEnd])) ++nameEnd;
        XmlNode node;
        node.name = std::string(content.substr(0, nameEnd));
        readAttributes(content, nameEnd, node);
        XmlNode& parent = *open.back();
        parent.children.push_back(std::move(node));
        // The address is taken after the move into `children`, where the element now lives. An
        // element that is never closed stays open to the end, and the parse still succeeds.
        if (!empty) open.push_back(&parent.children.back());
    }
    return true;
}
