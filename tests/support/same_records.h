#pragma once

// Records compared as JSON means them: raw nested JSON by its decoded tree, since one
// reader keeps the bytes as written (1.50) while the library's tree prints its own form.

#include "model/json.h"
#include "model/record.h"

#include <QList>

inline bool sameValue(const Value &a, const Value &b)
{
    if (a.isJson() && b.isJson()) {
        const auto ta = parseJson(a.json()->compact);
        const auto tb = parseJson(b.json()->compact);
        if (!ta || !tb) // beyond what the library reads (1e400): as written
            return a.json()->compact == b.json()->compact;
        return *ta == *tb;
    }
    return a == b && a.kind() == b.kind();
}

// An "id" that was an object or array is its JSON text, as written or as printed.
inline bool sameId(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    const auto ta = parseJson(a.toUtf8());
    const auto tb = parseJson(b.toUtf8());
    return ta && tb && ta->is_structured() && *ta == *tb;
}

inline bool sameRecord(const Record &a, const Record &b)
{
    if (a.collection != b.collection || !sameId(a.id, b.id) || a.values.size() != b.values.size())
        return false;
    for (qsizetype i = 0; i < a.values.size(); ++i) {
        if (a.values.keyAt(i) != b.values.keyAt(i) || !sameValue(a.values.valueAt(i), b.values.valueAt(i)))
            return false;
    }
    return true;
}

inline bool sameRecords(const QList<Record> &a, const QList<Record> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!sameRecord(a[i], b[i]))
            return false;
    return true;
}
