#include "documents/font_family_name.h"

#include <QtEndian>

namespace {
quint16 u16(const QByteArray &b, qsizetype at)
{
    return qFromBigEndian<quint16>(b.constData() + at);
}
quint32 u32(const QByteArray &b, qsizetype at)
{
    return qFromBigEndian<quint32>(b.constData() + at);
}
void put16(QByteArray &b, qsizetype at, quint16 v)
{
    qToBigEndian(v, b.data() + at);
}
void put32(QByteArray &b, qsizetype at, quint32 v)
{
    qToBigEndian(v, b.data() + at);
}
void append16(QByteArray &b, quint16 v)
{
    char bytes[2];
    qToBigEndian(v, bytes);
    b.append(bytes, 2);
}

// The family as a name record of the platform holds it: UTF-16BE for Unicode and Windows,
// one byte a character for Macintosh.
QByteArray encoded(const QString &family, quint16 platform)
{
    QByteArray out;
    if (platform == 1)
        return family.toLatin1();
    for (const QChar c : family)
        append16(out, c.unicode());
    return out;
}
} // namespace

std::optional<QByteArray> withFamilyName(const QByteArray &font, const QString &family)
{
    if (font.size() < 12)
        return std::nullopt;
    const quint16 tables = u16(font, 4);
    if (12 + qsizetype(tables) * 16 > font.size())
        return std::nullopt;
    qsizetype record = -1;
    for (quint16 i = 0; i < tables; ++i)
        if (font.mid(12 + i * 16, 4) == "name")
            record = 12 + i * 16;
    if (record < 0)
        return std::nullopt;
    const qsizetype start = u32(font, record + 8);
    const qsizetype length = u32(font, record + 12);
    if (start + length > font.size() || length < 6)
        return std::nullopt;
    const QByteArray name = font.mid(start, length);
    const quint16 count = u16(name, 2);
    const qsizetype storage = u16(name, 4);
    if (6 + qsizetype(count) * 12 > name.size() || storage > name.size())
        return std::nullopt;

    // The same records over new storage: the family's strings replaced, the others copied.
    // Version 0: the language tags of version 1 are not carried over.
    QByteArray table = name.left(6 + count * 12);
    put16(table, 0, 0);
    put16(table, 4, quint16(table.size()));
    QByteArray strings;
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype r = 6 + i * 12;
        const quint16 platform = u16(name, r);
        const quint16 nameId = u16(name, r + 6);
        const qsizetype textLength = u16(name, r + 8);
        const qsizetype textAt = storage + u16(name, r + 10);
        if (textAt + textLength > name.size())
            return std::nullopt;
        const QByteArray text =
            nameId == 1 || nameId == 16 ? encoded(family, platform) : name.mid(textAt, textLength);
        if (strings.size() + text.size() > 0xFFFF)
            return std::nullopt;
        put16(table, r + 8, quint16(text.size()));
        put16(table, r + 10, quint16(strings.size()));
        strings += text;
    }
    table += strings;

    // The new table goes at the end, on a four-byte boundary; the directory points to it.
    QByteArray out = font;
    while (out.size() % 4)
        out.append('\0');
    put32(out, record + 8, quint32(out.size()));
    put32(out, record + 12, quint32(table.size()));
    out += table;
    while (out.size() % 4)
        out.append('\0');
    return out;
}
