// A small XML reader for the lens database files: one forward pass over the
// whole text into a tree of elements, without validation, namespaces or
// document types. Entities decode to plain ASCII only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct XmlNode {
    std::string name;  // empty for the document root
    std::string text;  // decoded character data; trimmed when a closing tag closes the element
    std::map<std::string, std::string, std::less<>> attributes;
    std::vector<XmlNode> children;

    XmlNode() = default;
    XmlNode(XmlNode&&) noexcept = default;
    XmlNode& operator=(XmlNode&&) noexcept = default;
    // A tree is never copied: a copy, like a plain destruction, would recurse
    // once per level, and a hand-made file can nest hundreds of thousands deep.
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;
    // Releases the descendants one level at a time, without recursion.
    ~XmlNode();

    // The first child of that name without a "lang" attribute (the untranslated
    // one); else the first child of that name; null when there is none.
    const XmlNode* findChild(std::string_view childName) const;
    // The attribute read as a number by atof rules, or `fallback` when absent.
    float attrFloat(std::string_view attribute, float fallback) const;
};

// Fills `root` (an empty node) with the document's top-level elements. False
// when a tag has no closing '>'; the caller then throws the tree away.
bool parseXml(std::string_view document, XmlNode& root);

// The five named entities and numeric references (1..127 give that byte, other
// values '?'); unknown references vanish, an '&' without a later ';' stays.
std::string decodeXmlEntities(std::string_view text);
