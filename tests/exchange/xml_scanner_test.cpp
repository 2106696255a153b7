/*
 * Holds XmlScanner to QXmlStreamReader by turning each document into a one-line token trace and
 * comparing it with an expected string. Well-formed documents must give the same trace from both
 * readers, and malformed ones must give "invalid" from both. A few cases test only the scanner: a
 * namespace prefix declared twice, a DOCTYPE reported as "declaration", every truncation of a
 * valid document, and a nesting bound of 1024 open elements.
 */
#include "xml_trace.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
using namespace xml_trace;

// The document is kept as raw bytes so that byte order marks, broken UTF-8 and embedded nulls can
// be written as they are.
struct Case {
    QByteArray xml;
    QString trace;
};
} // namespace

TEST(XmlScanner, WellFormedDocuments)
{
    // In these traces element names lose their prefix but attribute names keep it, and xmlns
    // declarations never appear. Adjacent texts, including CDATA sections, join into one bracket,
    // so "]]]]><![CDATA[>" rebuilds "]]>". Only a leading BOM is dropped; inside an element it is
    // text U+FEFF. In text, \r\n and \r become \n. In attribute values, \r\n and tabs become
    // single spaces while references such as &#10; keep their character.
    const Case cases[] = {
        {"<a/>", u"<a></a>"_s},
        {"\xEF\xBB\xBF<a>t</a>", u"<a>[t]</a>"_s},
        {"<a x=\"1\" y='2'>t</a>", u"<a x=1 y=2>[t]</a>"_s},
        {"<a x=\"it's\" y='say \"hi\"'/>", u"<a x=it's y=say \"hi\"></a>"_s},
        {"<a\n x = \"1\"\t></a >", u"<a x=1></a>"_s},
        {"<a>&lt;&gt;&amp;&apos;&quot;</a>", u"<a>[<>&'\"]</a>"_s},
        {"<a>&#65;&#x42;&#x1F600;&#xe9;&#233;&#x0000000041;</a>", u"<a>[AB\U0001F600ééA]</a>"_s},
        {"<a x=\"&lt;&#x26;&quot;\"/>", u"<a x=<&\"></a>"_s},
        {"<a><![CDATA[<b>&amp;]]]]><![CDATA[>]]></a>", u"<a>[<b>&amp;]]>]</a>"_s},
        {"<?xml version='1.0' standalone = \"yes\" ?><a/>", u"<a></a>"_s},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><!-- c --><a><!-- x -->t<?pi data?>u</a><!-- end -->\n",
         u"<a>[tu]</a>"_s},
        {"<x:a xmlns:x=\"u\"><x:b x:y=\"1\"/></x:a>", u"<a><b x:y=1></b></a>"_s},
        {"<a xmlns=\"d\" xmlns:p=\"u\" p:b=\"1\"/>", u"<a p:b=1></a>"_s},
        {"<a xml:space=\"preserve\">  t </a>", u"<a xml:space=preserve>[  t ]</a>"_s},
        {"<a x=\"l1\r\nl2\tz&#10;&#9;\"/>", u"<a x=l1 l2 z\n\t></a>"_s},
        {"<a>1\r\n2\r3&#13;</a>", u"<a>[1\n2\n3\r]</a>"_s},
        {"<a>1 > 0 ] ]]</a>", u"<a>[1 > 0 ] ]]]</a>"_s},
        {"<a>caf\xC3\xA9 \xF0\x9F\x98\x80</a>", u"<a>[café \U0001F600]</a>"_s},
        {"<a>\xEF\xBB\xBFx</a>", u"<a>[\uFEFFx]</a>"_s},
        {"<\xC3\xA9l\xC3\xA9ment/>", u"<élément></élément>"_s},
        {" \n<a><b/><b></b></a>\n ", u"<a><b></b><b></b></a>"_s},
    };
    // Each case must pass through both readers, so any disagreement shows which reader departs
    // from the expected trace.
    for (const Case &c : cases) {
        EXPECT_EQ(scannerTrace(c.xml), c.trace) << c.xml.toStdString();
        EXPECT_EQ(qtTrace(c.xml), c.trace) << "Qt: " << c.xml.toStdString();
    }
}

TEST(XmlScanner, MalformedDocumentsAreRefused)
{
    // The refusals include empty, BOM-only and whitespace-only input, which has no root element.
    // They also include a declaration that is not at byte zero, and a character reference too
    // large for any code point.
    const QByteArray cases[] = {
        // structure
        "", "\xEF\xBB\xBF", "  ", "<a>", "<a><b></a>", "</a>", "<a></a><b/>", "text<a/>", "<a/>tail", "<a/>&amp;",
        "<a></b>", "<a></a", "<a", "<1a/>", "<a/ >", "< a/>",
        // references
        "<a>&unknown;</a>", "<a>&amp</a>", "<a>&#;</a>", "<a>&#x;</a>", "<a>&#0;</a>", "<a>&#xD800;</a>",
        "<a>&#xDFFF;</a>", "<a>&#x110000;</a>", "<a>&#1114112;</a>", "<a>&#xFFFE;</a>", "<a>&#x1F;</a>",
        "<a>&#99999999999;</a>", "<a>&#x41</a>", "<a>&#12a;</a>", "<a>& amp;</a>", "<a x=\"&bad;\"/>",
        // attributes
        "<a x=\"1\" x=\"2\"/>", "<a x=1/>", "<a x=\"<\"/>", "<a x=\"1\"y=\"2\"/>", "<a x=\"1/>", "<a x/>",
        "<a x='1\"/>", "<a x=\"\x01\"/>",
        // namespaces
        "<p:a/>", "<a p:x=\"1\"/>", "<xmlns:a/>", "<a xmlns:p=\"\"/>", "<p:a xmlns:q=\"u\"/>",
"<a><b xmlns:p=\"u\"/><p:c/></a>", "<:a/>", "<a:/>", "<a xmlns:=\"u\"/>", "<a xmlns:\r=\"u\"/>",
        // character data
        "<a>]]></a>", "<a>\x01</a>", QByteArray("<a>\0</a>", 8), "<a>\xC3</a>", "<a>\xEF\xBF\xBF</a>", "<a>\xED\xA0\x80</a>",
        "<a>\xC0\xAF</a>", "<a>\xF8\x88\x80\x80\x80</a>",
        // CDATA, comments, processing instructions, declarations
        "<a><![CDATA[x</a>", "<![CDATA[x]]><a/>", "<a><!-- a -- b --></a>", "<a><!-- x</a>", "<a><!--->",
        "<a><?xml version=\"1.0\"?></a>", " <?xml version=\"1.0\"?><a/>", "<?xml?><a/>", "<a><?pi x</a>", "<a><?p:i x?></a>",
        "<!ELEMENT a ANY><a/>", "<a><!foo></a>",
        // the XML declaration
        "<?xml version=\"0.0\"?><a/>", "<?xml encoding=\"UTF-8\"?><a/>", "<?xml version=\"1.0\" encoding?><a/>",
        "<?xml version=\"1.0\" standalone=\"maybe\"?><a/>", "<?xml version=\"1.0\"encoding=\"UTF-8\"?><a/>",
        "<?xml version=\"1.0\" standalone=\"yes\" encoding=\"UTF-8\"?><a/>", "<?xml version='1.0\"?><a/>",
        "<?xml version=\"1.0\" x=\"y\"?><a/>",
    };
    for (const QByteArray &xml : cases) {
        EXPECT_EQ(scannerTrace(xml), u"invalid"_s) << xml.toStdString();
        EXPECT_EQ(qtTrace(xml), u"invalid"_s) << "Qt: " << xml.toStdString();
    }
    // Qt takes a namespace declared twice on one element; XML has no attribute twice.
    EXPECT_EQ(scannerTrace("<a xmlns:p=\"u\" xmlns:p=\"v\"/>"), u"invalid"_s);
    // DOCTYPE is its own outcome rather than "invalid", so a caller can tell a declared document
    // from a broken one.
    EXPECT_EQ(scannerTrace("<!DOCTYPE a><a/>"), u"declaration"_s);
}

TEST(XmlScanner, TruncatedDocumentsAreRefused)
{
    // This document touches every construct the scanner knows: the declaration, a namespace
    // prefix, both quote styles, entity and character references, CDATA, a comment, a processing
    // instruction and an empty element.
    const QByteArray whole = "<?xml version=\"1.0\"?><x:a xmlns:x=\"u\" k='v'><b>t&amp;&#x41;</b><![CDATA[c]]><!-- c "
                             "--><?p q?><e/></x:a>";
    ASSERT_EQ(scannerTrace(whole), u"<a k=v><b>[t&A]</b>[c]<e></e></a>"_s);
    // Every proper prefix, from the empty one up to the one missing only the final '>', must be
    // refused; n is printed on failure.
    for (qsizetype n = 0; n < whole.size(); ++n)
        EXPECT_EQ(scannerTrace(whole.first(n)), u"invalid"_s) << n;
}

TEST(XmlScanner, NestingIsBounded)
{
    // For depth 2 this builds "<a><a></a></a>".
    const auto nested = [](int depth) { return QByteArray("<a>").repeated(depth) + QByteArray("</a>").repeated(depth); };
    EXPECT_NE(scannerTrace(nested(1024)), u"invalid"_s);
    // One level past 1024 is refused, so the bound counts open elements with 1024 allowed.
    EXPECT_EQ(scannerTrace(nested(1025)), u"invalid"_s);
}
