#include "sync/sync_state.h"

#include "model/json.h"
#include "model/json_buffer.h"

#include <nlohmann/json.hpp>

#include <string>

namespace {
void writeLatin1(JsonBuffer &out, const QByteArray &ascii)
{
    out += '"';
    out += std::string_view(ascii.constData(), size_t(ascii.size()));
    out += '"';
}
} // namespace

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

SyncState parseSyncState(const QByteArray &utf8)
{
    SyncState s;
    // A plain (sorted) object: the shadow holds one member per document, too many for an
    // ordered object's linear lookups.
    const nlohmann::json j = nlohmann::json::parse(utf8.constBegin(), utf8.constEnd(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return s;
    auto text = [](const nlohmann::json &v) { return QString::fromStdString(v.get<std::string>()); };
    if (auto it = j.find("on"); it != j.end() && it->is_boolean() && it->get<bool>()) {
        s.on = true;
        s.mark(QStringLiteral("on"));
    }
    if (auto it = j.find("v"); it != j.end()) {
        s.hasVerifierMember = true;
        if (it->is_string())
            s.verifier = text(*it);
        s.mark(QStringLiteral("v"));
    }
    if (auto it = j.find("cursor"); it != j.end() && it->is_number_integer()) {
        s.cursor = it->get<qint64>();
        s.mark(QStringLiteral("cursor"));
    }
    auto digests = [](const nlohmann::json &object) {
        SyncShadow out;
        for (auto e = object.begin(); e != object.end(); ++e)
            if (e->is_string())
                out.set(QString::fromStdString(e.key()), QByteArray::fromStdString(e->get<std::string>()));
        return out;
    };
    if (auto it = j.find("shadow"); it != j.end() && it->is_object()) {
        s.shadow = digests(*it);
        s.mark(QStringLiteral("shadow"));
    }
    if (auto it = j.find("exchanged"); it != j.end() && it->is_object()) {
        s.exchanged = digests(*it);
        s.mark(QStringLiteral("exchanged"));
    }
    if (auto it = j.find("adopt"); it != j.end() && it->is_array()) {
        QStringList adopt;
        for (const auto &e : *it)
            adopt.append(e.is_string() ? text(e) : QString::fromStdString(e.dump()));
        s.adopt = adopt;
        s.mark(QStringLiteral("adopt"));
    }
    if (auto it = j.find("joined"); it != j.end() && it->is_boolean() && it->get<bool>()) {
        s.joined = true;
        s.mark(QStringLiteral("joined"));
    }
    if (auto it = j.find("last"); it != j.end() && it->is_number_integer()) {
        s.last = it->get<qint64>();
        s.mark(QStringLiteral("last"));
    }
    if (auto it = j.find("error"); it != j.end() && it->is_string()) {
        s.error = text(*it);
        s.mark(QStringLiteral("error"));
    }
    if (auto k = j.find("k"), m = j.find("m"); k != j.end() && m != j.end() && k->is_string() && m->is_string()) {
        s.legacyK = text(*k);
        s.legacyM = text(*m);
    }
    return s;
}
