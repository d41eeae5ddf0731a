/*
 * Pins down how the XML reader treats both regular and malformed input, along with the whitespace
 * trimming helpers. Most tests parse a short literal into a fresh root node and then inspect the
 * tree, whose top-level elements are children of that root. The size and null checks that guard an
 * index or a pointer use ASSERT, so a failure ends the test before a bad access.
 */
#include "lens/xml_reader.h"

#include <gtest/gtest.h>

#include "platform/text_trim.h"

namespace {

TEST(XmlEntities, DecodeTable) {
    // An ampersand with a later semicolon is taken as an entity even across spaces: in "R & D; x"
    // the part "& D;" is unknown and dropped, which leaves two spaces. Without a semicolon the
    // ampersand stays as it is.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"AT&amp;T", "AT&T"},
        {"&lt;1&gt;", "<1>"},
        {"&quot;&apos;", "\"'"},
        {"&#65;&#x42;", "AB"},
        {"&#233;", "?"},
        {"&#0;", "?"},
        {"&#X41;", "?"},  // upper-case X is no hexadecimal marker
        {"&nbsp;x", "x"},
        {"R & D", "R & D"},
        {"R & D; x", "R  x"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(decodeXmlEntities(c.in), c.out) << c.in;
}

TEST(TextTrim, AsciiWhitespaceOnly) {
    EXPECT_EQ(trimWhitespace(" \t\r\n\v\fab c \n"), "ab c");
    EXPECT_EQ(trimWhitespace("   "), "");
    // The escape \xA0 ends at x because x is no hexadecimal digit; a letter from a to f there
    // would be read as part of it.
    EXPECT_EQ(trimWhitespace("\xC2\xA0x\xC2\xA0"), "\xC2\xA0x\xC2\xA0");  // no-break spaces are kept
    // The in-place variant must agree with the copying one, including for empty and all-blank
    // text.
    for (const char* text : {" \t a b \r\n", "", "   ", "x", " x", "x "}) {
        std::string inPlace = text;
        trimWhitespaceInPlace(inPlace);
        EXPECT_EQ(inPlace, trimWhitespace(text)) << text;
    }
}

// The pieces "  x " and " y  " are joined before trimming, so the two inner spaces survive and
// only the outer ones go.
TEST(XmlParse, TextAroundChildrenIsJoinedAndTrimmedOnClose) {
    XmlNode root;
    ASSERT_TRUE(parseXml("<a>  x <b/> y  </a>", root));
    ASSERT_EQ(root.children.size(), 1u);
    const XmlNode& a = root.children[0];
    EXPECT_EQ(a.text, "x  y");
    ASSERT_EQ(a.children.size(), 1u);
    EXPECT_EQ(a.children[0].name, "b");
    EXPECT_TRUE(a.children[0].children.empty());
    EXPECT_EQ(a.children[0].text, "");
}

// Here </a> closes b, because the name is not compared. The end of input with a still open is no
// error.
TEST(XmlParse, ClosingTagOfAnotherNameClosesTheInnermost) {
    XmlNode root;
    ASSERT_TRUE(parseXml("<a><b>t</a><c/>", root));
    ASSERT_EQ(root.children.size(), 1u);
    const XmlNode& a = root.children[0];
    ASSERT_EQ(a.children.size(), 2u);  // c went into a, which stayed open
    EXPECT_EQ(a.children[0].name, "b");
    EXPECT_EQ(a.children[1].name, "c");
    XmlNode stray;
    EXPECT_TRUE(parseXml("</x> outside ", stray));  // a closing tag at the root is ignored
    EXPECT_EQ(stray.text, " outside ");              // the root's text is never trimmed
}

// A tag cut off before its closing bracket fails the parse, while an open comment swallows the
// rest, so <b/> adds no second child.
TEST(XmlParse, UnclosedTagFailsUnclosedCommentSucceeds) {
    XmlNode failed;
    EXPECT_FALSE(parseXml("<a><b k='1'", failed));
    XmlNode comment;
    EXPECT_TRUE(parseXml("<a>x</a><!-- never closed <b/>", comment));
    ASSERT_EQ(comment.children.size(), 1u);
    XmlNode closed;
    EXPECT_TRUE(parseXml("<!-- c --><a/><!--x-->", closed));
    EXPECT_EQ(closed.children.size(), 1u);
}

TEST(XmlParse, DeclarationAndDocumentTypeLeaveNoTrace) {
    XmlNode with, without;
    ASSERT_TRUE(parseXml("<?xml version=\"1.0\"?><!DOCTYPE lensdatabase SYSTEM \"x.dtd\"><a k=\"v\">t</a>", with));
    ASSERT_TRUE(parseXml("<a k=\"v\">t</a>", without));
    ASSERT_EQ(with.children.size(), 1u);
    EXPECT_EQ(with.children[0].name, without.children[0].name);
    EXPECT_EQ(with.children[0].attributes, without.children[0].attributes);
    EXPECT_EQ(with.children[0].text, "t");
    EXPECT_EQ(with.text, "");
}

// The last of two equal names wins, spaces around the equals sign are allowed and entities in
// values are decoded. The unquoted x=3 also loses y='4' after it, yet b still closes itself, so c
// becomes its sibling.
TEST(XmlParse, Attributes) {
    XmlNode root;
    ASSERT_TRUE(parseXml("<a k='1' k=\"2\" j = 'A&amp;B'/><b x=3 y='4'/><c\tn='v'/>", root));
    ASSERT_EQ(root.children.size(), 3u);
    EXPECT_EQ(root.children[0].attributes.at("k"), "2");
    EXPECT_EQ(root.children[0].attributes.at("j"), "A&B");
    EXPECT_TRUE(root.children[1].attributes.empty());  // an unquoted value ends the list
    EXPECT_EQ(root.children[1].name, "b");
    EXPECT_EQ(root.children[2].name, "c");
    EXPECT_EQ(root.children[2].attributes.at("n"), "v");
}

// The model without a lang attribute wins although it comes second; a translated element is
// returned when there is no other. Names are case-sensitive.
TEST(XmlNode, FindChildPrefersTheUntranslated) {
    XmlNode root;
    ASSERT_TRUE(parseXml("<lens><model lang='de'>Objektiv</model><model>Lens</model><x lang='fr'>Y</x></lens>", root));
    const XmlNode& lens = root.children[0];
    ASSERT_NE(lens.findChild("model"), nullptr);
    EXPECT_EQ(lens.findChild("model")->text, "Lens");
    ASSERT_NE(lens.findChild("x"), nullptr);
    EXPECT_EQ(lens.findChild("x")->text, "Y");
    EXPECT_EQ(lens.findChild("none"), nullptr);
    EXPECT_EQ(lens.findChild("Model"), nullptr);
}

// The fallback 9 applies only when the attribute is absent. Empty or non-numeric text gives 0, and
// text after a number is ignored.
TEST(XmlNode, AttrFloatByAtofRules) {
    XmlNode root;
    ASSERT_TRUE(parseXml("<d a=' 1.5x' b='abc' c='-2e-3' e=''/>", root));
    const XmlNode& d = root.children[0];
    EXPECT_FLOAT_EQ(d.attrFloat("a", 9), 1.5f);
    EXPECT_FLOAT_EQ(d.attrFloat("b", 9), 0.0f);
    EXPECT_FLOAT_EQ(d.attrFloat("c", 9), -0.002f);
    EXPECT_FLOAT_EQ(d.attrFloat("e", 9), 0.0f);
    EXPECT_FLOAT_EQ(d.attrFloat("missing", 9), 9.0f);
}

}  // namespace
