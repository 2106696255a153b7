#pragma once

#include "model/record.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The records of a stored collection document, read straight from its UTF-8 bytes without
// building a JSON tree of the whole document (the start-up reads up to 8 MiB of them).
// Same result as decoding the JSON and taking each object element as a record: "id" in
// its text form ("null" when missing), the other members in order, elements that are not
// objects skipped. Nothing when the bytes are not valid JSON or not an array.
std::optional<QList<Record>> readCollectionRecords(const QString &collection, const QByteArray &utf8);
