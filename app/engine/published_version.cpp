/*
 * Parses and compares the dotted version text a server publishes with this build's version. Each
 * side is reduced to three 64-bit numbers: the build number after "+" is dropped, missing parts
 * become 0, and parts past the third are ignored. A reply body is accepted only when it is strict
 * UTF-8, matches a short digits-and-dots shape, and is newer than this build's version.
 */
#include "engine/published_version.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <array>
#include <charconv>

namespace {
std::array<qint64, 3> versionParts(QStringView text)
{
    // The build number is cut off first, so "1.0+9" is 1.0 and not 1.0.9.
    const qsizetype plus = text.indexOf(u'+');
    if (plus >= 0)
        text = text.left(plus);
    std::array<qint64, 3> parts{0, 0, 0};
    qsizetype i = 0;
    for (const QStringView part : text.tokenize(u'.')) {
        if (i == 3)
            break;
        // A part that does not parse counts as 0, so "1.x.2" compares like 1.0.2.
        parts[size_t(i++)] = parseVersionPart(part);
    }
    return parts;
}
} // namespace

QString builtInVersion()
{
    return QStringLiteral(TARNWELL_VERSION);
}

qint64 parseVersionPart(QStringView text)
{
    QByteArray digits;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A sign is accepted only as the first character. "-5" parses as −5 and "+5" as 5.
        if (i == 0 && (c == u'+' || c == u'-')) {
            if (c == u'-')
                digits.append('-');
        } else if (c >= u'0' && c <= u'9') {
            digits.append(char(c.unicode()));
        } else {
            // Any other character voids the whole part: "3a" gives 0.
            return 0;
        }
    }
    qint64 value = 0;
    const auto [end, error] = std::from_chars(digits.cbegin(), digits.cend(), value);
    // Overflow reports an error from from_chars, and the part becomes 0.
    return error == std::errc() && end == digits.cend() ? value : 0;
}

bool isNewerVersion(QStringView published)
{
    const auto theirs = versionParts(published);
    const auto ours = versionParts(builtInVersion());
    for (size_t i = 0; i < 3; ++i) {
        // The first differing part decides. For example, 1.10.0 against 1.9.5 gives 10 > 9, so the
        // published version is newer.
        if (theirs[i] != ours[i])
            return theirs[i] > ours[i];
    }
    // Equal versions are not newer.
    return false;
}

bool looksLikeVersion(QStringView text)
{
    // Up to three parts and a build number ("1.0.4+2026121701") of at most 18 digits each.
    static const QRegularExpression shape(QStringLiteral("^[0-9]{1,18}(\\.[0-9]{1,18}){0,2}(\\+[0-9]{1,18})?$"));
    // The length is checked first, with at most 18·3 + 2 + 1 + 18 = 75 characters, so a long body
    // never reaches the expression.
    return text.size() <= 3 * 18 + 2 + 1 + 18 && shape.match(text.toString()).hasMatch();
}

std::optional<QString> newerPublishedVersion(const QByteArray &body)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Trimming lets a body that ends in a newline still match.
    const QString text = QString(decoder.decode(body)).trimmed();
    if (decoder.hasError() || !looksLikeVersion(text) || !isNewerVersion(text))
        return std::nullopt;
    return text;
}
