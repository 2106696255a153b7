#pragma once

// A strict, streaming reader of XML held as UTF-8 bytes, for the parts of a workbook.
// It reads what those parts use (elements, attributes, namespace prefixes, character
// data with the predefined entities and character references, CDATA) and skips comments
// and processing instructions. Anything not well-formed ends the reading with an error;
// a document type declaration is refused, so no entity can be declared.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <vector>

// The text of the scanner's bytes. A leading U+FEFF is part of the text here, where
// QString::fromUtf8 would drop it as a byte order mark.
QString xmlText(QByteArrayView utf8);

class XmlScanner {
public:
    enum class Token { startElement, endElement, characters, end, invalid, declaration };

    // The bytes must stay alive and unchanged while the scanner reads them.
    explicit XmlScanner(QByteArrayView utf8);

    // The next token; after end, invalid or declaration it keeps returning the same one.
    Token next();

    // The element's qualified name and its name without the prefix (start and end).
    QByteArrayView qualifiedName() const { return m_name; }
    QByteArrayView name() const { return m_localName; }
    // The attributes of the start element, namespace declarations left out; the values
    // are decoded (references replaced, white space normalised).
    qsizetype attributeCount() const { return qsizetype(m_attributes.size()); }
    QByteArrayView attributeName(qsizetype i) const { return m_attributes[size_t(i)].name; }
    QByteArrayView attributeValue(qsizetype i) const;
    // The decoded character data (characters), line ends normalised to LF.
    QByteArrayView text() const { return m_text; }
    // What made the reading fail (invalid).
    QString errorString() const { return m_error; }

private:
    struct Attribute {
        QByteArrayView name;
        QByteArrayView raw;   // the value as written, when it needs no decoding
        qsizetype start = -1; // otherwise where its decoded value lies in m_scratch
        qsizetype length = 0;
    };
    struct Open {
        QByteArrayView name;
        size_t namespaces = 0; // m_prefixes' size before this element's declarations
    };

    Token fail(const char *message);
    Token startTag();
    Token endTag();
    Token characterData();
    Token markupDeclaration();
    bool skipProcessingInstruction();
    bool readName(QByteArrayView &name);
    bool readAttributeValue(Attribute &attribute);
    bool appendReference(QByteArray &out);
    bool checkPrefix(QByteArrayView qualified, bool isAttribute);
    void closeElement();
    void skipSpace();
    bool atSpace() const;

    QByteArrayView m_in;
    qsizetype m_at = 0;
    Token m_done = Token::end;
    bool m_finished = false;
    bool m_pendingEnd = false; // the end of a self-closing element is the next token
    bool m_seenRoot = false;
    QByteArrayView m_name;
    QByteArrayView m_localName;
    std::vector<Attribute> m_attributes;
    std::vector<Open> m_open;
    std::vector<QByteArrayView> m_prefixes; // declared prefixes, innermost last
    QHash<QByteArrayView, int> m_prefixesInScope;
    std::vector<QByteArrayView> m_names; // the start tag's attribute names, for duplicates
    QByteArray m_scratch;                   // decoded attribute values
    QByteArray m_textBuffer;                // decoded character data when it has references
    QByteArrayView m_text;
    QString m_error;
};
