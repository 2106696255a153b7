/*
 * Converts the sync state between its SyncState form and compact JSON text. syncStateJson walks
 * the state's order list and writes a member only when its value is present. As a result, the text
 * keeps the order in which members were first marked. readSyncState pulls tokens from a JsonCursor
 * one at a time and notes which members ended with a usable value, then marks those in one fixed
 * order. Nested shadow, exchanged and adopt values are read by helpers that consume tokens up to
 * their closing token, and any other container is skipped unread.
 */
#include "sync/sync_state.h"

#include "model/json.h"
#include "model/json_buffer.h"
#include "model/json_cursor.h"

#include <cmath>
#include <limits>
#include <string>

namespace {
using Event = JsonCursor::Event;

// Reads to the end of the container just opened.
bool skipContainer(JsonCursor &cursor)
{
    // Taken right after the opening token; the loop runs until depth drops below it, so containers
    // nested inside are consumed too. A text cut off midway yields Error or End, and the whole
    // read fails.
    const int level = cursor.depth();
    while (cursor.depth() >= level) {
        const Event e = cursor.next();
        if (e == Event::Error || e == Event::End)
            return false;
    }
    return true;
}

// An integer as written, or a whole number beyond the 64-bit range as the nearest end
// (the reader gives those as doubles); nothing for anything else.
std::optional<qint64> wholeNumber(const JsonCursor &cursor, Event e)
{
    // A double reaches the later checks only when it is whole: 1.5 gives nothing, while 1e20 is
    // whole and at least the first bound, so it becomes the largest qint64.
    if (e == Event::Integer)
        return cursor.integer();
    if (e != Event::Double)
        return std::nullopt;
    const double d = cursor.number();
    if (d != std::trunc(d))
        return std::nullopt;
    // As a double, this literal is 2^63, so every value below it that passes this test converts to
    // qint64 without overflow.
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

// The members of the "shadow" object just opened: a digest per key; a key whose last
// value is not a digest is left out.
bool readShadow(JsonCursor &cursor, SyncShadow &shadow)
{
    // Each turn reads one member, a key then its value; for a key given twice, the later value
    // wins because a non-digest value removes the earlier entry.
    for (;;) {
        Event e = cursor.next();
        if (e == Event::EndObject)
            return true;
        if (e != Event::Key)
            return false;
        const QString key = cursor.string();
        e = cursor.next();
        // A digest is plain ASCII, and is written back as it is: a text with escapes is none.
        if (e == Event::String && cursor.isPlainString()) {
            // The raw bytes are kept without unescaping, which is only correct because escaped
            // strings are refused above; writeLatin1 writes them back unchanged.
            shadow.set(key, QByteArray(cursor.rawString().data(), qsizetype(cursor.rawString().size())));
            continue;
        }
        shadow.remove(key);
        // A container value is consumed to its end so that the next token is the following key;
        // scalar values need nothing more.
        if ((e == Event::StartObject || e == Event::StartArray) && !skipContainer(cursor))
            return false;
        // Error or End here means a broken or truncated text, so the whole state is rejected.
        if (e == Event::Error || e == Event::End)
            return false;
    }
}

// The elements of the "adopt" array just opened: texts as they are, anything else as its
// compact JSON text.
bool readAdopt(JsonCursor &cursor, QStringList &adopt)
{
    for (;;) {
        const Event e = cursor.next();
        switch (e) {
        case Event::EndArray: return true;
        case Event::String: adopt.append(cursor.string()); break;
        case Event::Integer: adopt.append(QString::number(cursor.integer())); break;
        // Seventeen significant digits let a double round-trip through its text.
        case Event::Double: adopt.append(QString::number(cursor.number(), 'g', 17)); break;
        case Event::Bool: adopt.append(cursor.boolean() ? QStringLiteral("true") : QStringLiteral("false")); break;
        case Event::Null: adopt.append(QStringLiteral("null")); break;
        case Event::StartObject:
        case Event::StartArray: {
            // The nested value comes back as compact JSON text; an empty result is treated as a
            // failed read.
            const std::string raw = cursor.captureContainer();
            if (raw.empty())
                return false;
            adopt.append(QString::fromUtf8(raw.data(), qsizetype(raw.size())));
            break;
        }
        default: return false;
        }
    }
}

// Writes the bytes between quotes with no escaping, relying on readShadow having taken only plain
// strings.
void writeLatin1(JsonBuffer &out, const QByteArray &ascii)
{
    out += '"';
    out += std::string_view(ascii.constData(), size_t(ascii.size()));
    out += '"';
}
} // namespace

// Only names in s.order are written, and only when their value is present: "on" and "joined" only
// when true, "exchanged" only while it holds a key. A name in order with no value is skipped, so a
// comma is placed only before a member that is really written.
QByteArray syncStateJson(const SyncState &s)
{
    JsonBuffer out;
    out += '{';
    bool first = true;
    auto name = [&](const char *member) {
        if (!first)
            out += ',';
        first = false;
        out += '"';
        out += std::string_view(member);
        out += "\":";
    };
    auto writeDigests = [&out](const SyncShadow &digests) {
        out += '{';
        bool firstEntry = true;
        digests.forEach([&](const QString &key, const QByteArray &digest) {
            if (!firstEntry)
                out += ',';
            firstEntry = false;
            writeJsonString(out, key);
            out += ':';
            writeLatin1(out, digest);
        });
        out += '}';
    };
    for (const QString &member : s.order) {
        if (member == QLatin1String("on") && s.on) {
            name("on");
            out += "true";
        } else if (member == QLatin1String("v") && s.hasVerifierMember) {
            name("v");
            if (s.verifier)
                writeJsonString(out, *s.verifier);
            else
                out += "null";
        } else if (member == QLatin1String("cursor") && s.cursor) {
            name("cursor");
            // std::to_string gives the plain decimal digits of the qint64, which readSyncState
            // takes back as an integer.
            out += std::to_string(*s.cursor);
        } else if (member == QLatin1String("shadow") && s.shadow) {
            name("shadow");
            writeDigests(*s.shadow);
        } else if (member == QLatin1String("exchanged") && s.exchanged && !s.exchanged->isEmpty()) {
            name("exchanged");
            writeDigests(*s.exchanged);
        } else if (member == QLatin1String("adopt") && s.adopt) {
            name("adopt");
            out += '[';
            for (qsizetype i = 0; i < s.adopt->size(); ++i) {
                if (i)
                    out += ',';
                writeJsonString(out, s.adopt->at(i));
            }
            out += ']';
        } else if (member == QLatin1String("joined") && s.joined) {
            name("joined");
            out += "true";
        } else if (member == QLatin1String("last") && s.last) {
            name("last");
            out += std::to_string(*s.last);
        } else if (member == QLatin1String("error") && s.error) {
            name("error");
            writeJsonString(out, *s.error);
        }
    }
    out += '}';
    return QByteArray(out.data(), qsizetype(out.size()));
}

std::optional<SyncState> readSyncState(const QByteArray &utf8)
{
    // Read with the strict reader of the stored documents, token by token: no nesting in
    // the file can reach the stack. A member given twice counts as its last value.
    JsonCursor cursor(utf8.constData(), utf8.constData() + utf8.size());
    // Anything but an object at the top, including an empty text, gives no state.
    if (cursor.next() != Event::StartObject)
        return std::nullopt;
    SyncState s;
    // Each flag tells whether the member's final value was usable. For example, "on": false leaves
    // hasOn false, so "on" is never marked or written back.
    bool hasOn = false, hasVerifier = false, hasCursor = false, hasShadow = false, hasExchanged = false,
         hasAdopt = false, hasJoined = false, hasLast = false, hasError = false;
    std::optional<QString> legacyK, legacyM;
    for (;;) {
        Event e = cursor.next();
        if (e == Event::EndObject)
            break;
        if (e != Event::Key)
            return std::nullopt;
        // A name written with escapes is still its name.
        std::string escapedName;
        if (!cursor.isPlainString())
            escapedName = cursor.string().toStdString();
        const std::string_view name = cursor.isPlainString() ? cursor.rawString() : std::string_view(escapedName);
        // The value token is read before choosing a branch, so every branch sees the cursor
        // positioned on it.
        const Event value = cursor.next();
        if (value == Event::Error || value == Event::End)
            return std::nullopt;
        if (name == "on") {
            s.on = value == Event::Bool && cursor.boolean();
            hasOn = s.on;
        } else if (name == "v") {
            // Set for any value, null included, so that "v": null is kept and written back as
            // null.
            hasVerifier = true;
            s.verifier = value == Event::String ? std::optional(cursor.string()) : std::nullopt;
        } else if (name == "cursor") {
            s.cursor = wholeNumber(cursor, value);
            hasCursor = s.cursor.has_value();
        } else if (name == "last") {
            s.last = wholeNumber(cursor, value);
            hasLast = s.last.has_value();
        } else if (name == "joined") {
            s.joined = value == Event::Bool && cursor.boolean();
            hasJoined = s.joined;
        } else if (name == "error") {
            s.error = value == Event::String ? std::optional(cursor.string()) : std::nullopt;
            hasError = s.error.has_value();
        } else if (name == "k" || name == "m") {
            (name == "k" ? legacyK : legacyM) = value == Event::String ? std::optional(cursor.string()) : std::nullopt;
        } else if (name == "shadow" && value == Event::StartObject) {
            SyncShadow shadow;
            if (!readShadow(cursor, shadow))
                return std::nullopt;
            s.shadow = std::move(shadow);
            hasShadow = true;
            continue;
        } else if (name == "exchanged" && value == Event::StartObject) {
            SyncShadow exchanged;
            if (!readShadow(cursor, exchanged))
                return std::nullopt;
            s.exchanged = std::move(exchanged);
            hasExchanged = true;
            continue;
        } else if (name == "adopt" && value == Event::StartArray) {
            QStringList adopt;
            if (!readAdopt(cursor, adopt))
                return std::nullopt;
            s.adopt = std::move(adopt);
            hasAdopt = true;
            continue;
        } else if (name == "shadow" || name == "adopt" || name == "exchanged") {
            (name == "shadow" ? hasShadow : name == "adopt" ? hasAdopt : hasExchanged) = false;
            if (name == "shadow")
                s.shadow.reset();
            else if (name == "adopt")
                s.adopt.reset();
            else
                s.exchanged.reset();
        }
        // Unknown members, and known ones whose value is of another type, are ignored; only their
        // nested tokens need consuming.
        if ((value == Event::StartObject || value == Event::StartArray) && !skipContainer(cursor))
            return std::nullopt;
    }
    // Nothing may follow the closing brace, or the text is rejected.
    if (cursor.next() != Event::End)
        return std::nullopt;
    // The members come in this order whatever order the file gave them in.
    const std::pair<bool, const char *> members[] = {{hasOn, "on"},       {hasVerifier, "v"},   {hasCursor, "cursor"},
                                                     {hasShadow, "shadow"}, {hasExchanged, "exchanged"}, {hasAdopt, "adopt"}, {hasJoined, "joined"},
                                                     {hasLast, "last"},   {hasError, "error"}};
    // Marking in this fixed order makes the written text independent of the order the file used.
    for (const auto &[present, member] : members)
        if (present)
            s.mark(QString::fromLatin1(member));
    s.hasVerifierMember = hasVerifier;
    // The two keys are kept only as a pair; one alone is dropped.
    if (legacyK && legacyM) {
        s.legacyK = std::move(legacyK);
        s.legacyM = std::move(legacyM);
    }
    return s;
}

SyncState parseSyncState(const QByteArray &utf8)
{
    // An unreadable or non-object text becomes a default state with sync off.
    return readSyncState(utf8).value_or(SyncState());
}
