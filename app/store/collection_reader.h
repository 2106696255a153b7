#pragma once

#include "model/record.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What a reading of a stored document found besides its records.
struct DocumentReadNotes {
    QString error;               // why the document could not be read, when it could not
    qsizetype skippedElements = 0; // elements that were not objects
    int numbersOutOfRange = 0;     // numbers read as the nearest value a double holds
};

// The records of a stored collection document, read straight from its UTF-8 bytes without
// building a JSON tree of the whole document (the start-up reads up to 8 MiB of them).
// Each object element is a record: "id" in its text form ("null" when missing), the other
// members in order, an object or array member kept as compact raw JSON; elements that are
// not objects are skipped (and counted). Nothing when the bytes are not valid JSON (see
// JsonCursor) or not an array.
std::optional<QList<Record>> readCollectionRecords(const QString &collection, const QByteArray &utf8,
                                                   DocumentReadNotes *notes = nullptr);

// The members of a stored JSON object document (settings, counters) as values, in order;
// an object or array member as compact raw JSON. Nothing when the bytes are not valid
// JSON or not an object.
std::optional<Values> readObjectDocument(const QByteArray &utf8, DocumentReadNotes *notes = nullptr);
