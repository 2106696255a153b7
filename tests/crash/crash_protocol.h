#pragma once

// What the crash child and the test that kills it agree on.
//
// The child writes one line per step to stdout, flushed at once:
//   ready                              the store is loaded, changes follow
//   saving <collection> <id> <marker>  before a save is started
//   saved <collection> <id> <marker>   after the save returned
//   deleting <collection> <id>         before a delete, once per record it removes
//   deleted <collection> <id>          after the delete returned, once per record
//   refused <collection> <id>          the save or delete threw a user error; nothing changed
// Every saved record carries its marker in the collection's marker field.

#include <QString>

inline QString crashMarkerField(const QString &collection)
{
    if (collection == u"cars" || collection == u"leads")
        return QStringLiteral("notes");
    if (collection == u"costs")
        return QStringLiteral("description");
    if (collection == u"deals")
        return QStringLiteral("salesman");
    if (collection == u"payments")
        return QStringLiteral("note");
    return QStringLiteral("address"); // customers
}
