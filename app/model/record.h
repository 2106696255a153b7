#pragma once

#include "model/value.h"
#include "model/values.h"

#include <QString>

// One record of a collection. A record outside the store is a working copy.
struct Record {
    QString collection;
    QString id;
    Values values;

    Record() = default;
    Record(QString collectionKey, QString recordId, Values initial = {})
        : collection(std::move(collectionKey)), id(std::move(recordId)), values(std::move(initial))
    {
    }

    Value value(QStringView key) const { return values.value(key); }
    void set(const QString &key, Value v) { values.set(key, std::move(v)); }

    bool operator==(const Record &) const = default;
};

// Nothing in a record points into the record itself: a growing table moves its rows with
// realloc, which for a large one remaps pages instead of copying and touching them again.
Q_DECLARE_TYPEINFO(Record, Q_RELOCATABLE_TYPE);
