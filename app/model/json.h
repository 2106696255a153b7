#pragma once

// The compact JSON form of stored documents, and reading JSON into values.

#include "model/json_buffer.h"
#include "model/ordered_map.h"
#include "model/record.h"
#include "model/value.h"

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>

using OrderedJson = nlohmann::ordered_json;

// Writers append compact UTF-8 JSON: no white space; strings escape only the quotation
// mark, the reverse solidus and control characters; numbers in the one text form.
void writeJsonString(JsonBuffer &out, QStringView s);
void writeJsonValue(JsonBuffer &out, const Value &v);
void writeJsonObject(JsonBuffer &out, const Values &values);
// The counters as one object of integers, in their order.
void writeJsonCounters(JsonBuffer &out, const OrderedMap<qint64> &counters);
// A parsed tree in the same compact form, numbers at every depth as writeJsonValue writes
// them, so that decoding a text this wrote and writing it again gives the same text.
void writeJsonTree(JsonBuffer &out, const OrderedJson &j);
// "id" first, then every value in map order; a value keyed "id" replaces the id.
void writeRecordJson(JsonBuffer &out, const Record &record);
std::string recordJson(const Record &record);

// Parses JSON keeping member order and integer vs floating point; nothing when malformed.
std::optional<OrderedJson> parseJson(const QByteArray &utf8);
std::optional<OrderedJson> parseJson(const QString &text);

// A scalar becomes its value; an object or array is kept verbatim as raw JSON.
Value valueFromJson(const OrderedJson &j);
// A JSON object as an ordered map of values.
Values valuesFromJsonObject(const OrderedJson &object);
// A record from a stored record object: "id" in its text form ("null" when missing).
Record recordFromJson(const QString &collection, const OrderedJson &object);
// The text form of a JSON value, as the stored-document readers use it for ids.
QString jsonTextForm(const OrderedJson &j);
