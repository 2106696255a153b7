#pragma once

// XML documents as one line of their tokens, read by XmlScanner or by QXmlStreamReader,
// so that the two can be held to each other (tests and the scanner's fuzzer).

#include "exchange/xml_scanner.h"

#include <QXmlStreamReader>

namespace xml_trace {
using namespace Qt::StringLiterals;

// The tokens as one line: <name attr=value> for a start (element names without their
// prefix), </name>, [text] with adjacent texts joined; "invalid" or "declaration" ends it.
inline QString scannerTrace(const QByteArray &xml)
{
    XmlScanner scanner(xml);
    QString out;
    QString text;
    const auto flush = [&] {
        if (!text.isEmpty())
            out += u'[' + text + u']';
        text.clear();
    };
    for (;;) {
        switch (scanner.next()) {
        case XmlScanner::Token::startElement:
            flush();
            out += u'<' + xmlText(scanner.name());
            for (qsizetype i = 0; i < scanner.attributeCount(); ++i)
                out += u' ' + xmlText(scanner.attributeName(i)) + u'=' + xmlText(scanner.attributeValue(i));
            out += u'>';
            break;
        case XmlScanner::Token::endElement:
            flush();
            out += u"</"_s + xmlText(scanner.name()) + u'>';
            break;
        case XmlScanner::Token::characters: text += xmlText(scanner.text()); break;
        case XmlScanner::Token::end: flush(); return out;
        case XmlScanner::Token::invalid: return u"invalid"_s;
        case XmlScanner::Token::declaration: return u"declaration"_s;
        }
    }
}

// The same trace from Qt's reader, to hold the scanner to it.
inline QString qtTrace(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    QString out;
    QString text;
    const auto flush = [&] {
        if (!text.isEmpty())
            out += u'[' + text + u']';
        text.clear();
    };
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            flush();
            out += u'<' + reader.name().toString();
            for (const QXmlStreamAttribute &a : reader.attributes())
                out += u' ' + a.qualifiedName().toString() + u'=' + a.value().toString();
            out += u'>';
            break;
        case QXmlStreamReader::EndElement:
            flush();
            out += u"</"_s + reader.name().toString() + u'>';
            break;
        case QXmlStreamReader::Characters: text += reader.text().toString(); break;
        case QXmlStreamReader::DTD: return u"declaration"_s;
        default: break;
        }
    }
    if (reader.hasError())
        return u"invalid"_s;
    flush();
    return out;
}

} // namespace xml_trace
