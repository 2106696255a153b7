// Documents and texts that we did not write, at the sizes that once took minutes: many
// distinct member names (a settings document of 100,000 members, one record of 400,000,
// 100,000 records of names of their own) and long runs of digits in typed or imported
// cells. Each must cost time linear in its size.

#include "model/json.h"
#include "store/collection_reader.h"
#include "text/lenient_parse.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

namespace {
// {"k0":0,"k1":1,...} of n members.
QByteArray objectOfMembers(qint64 n)
{
    QByteArray out = "{";
    for (qint64 i = 0; i < n; ++i) {
        if (i)
            out += ',';
        out += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i);
    }
    return out + '}';
}

void BM_ReadSettingsOfManyMembers(benchmark::State &state)
{
    const QByteArray bytes = objectOfMembers(state.range(0));
    for (auto _ : state) {
        const std::optional<Values> values = readObjectDocument(bytes);
        if (!values || values->size() != state.range(0))
            state.SkipWithError("not read");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadSettingsOfManyMembers)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A restored or pulled settings document goes through the JSON library's tree.
void BM_ParseSettingsTreeOfManyMembers(benchmark::State &state)
{
    const QByteArray bytes = objectOfMembers(state.range(0));
    for (auto _ : state) {
        const std::optional<OrderedJson> tree = parseJson(bytes);
        if (!tree || valuesFromJsonObject(*tree).size() != state.range(0))
            state.SkipWithError("not read");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ParseSettingsTreeOfManyMembers)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadRecordOfManyMembers(benchmark::State &state)
{
    const QByteArray bytes = "[" + objectOfMembers(state.range(0)) + "]";
    for (auto _ : state) {
        const auto records = readCollectionRecords(QStringLiteral("cars"), bytes);
        if (!records || records->first().values.size() != state.range(0))
            state.SkipWithError("not read");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadRecordOfManyMembers)->Arg(400000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every record with names no other record has.
void BM_ReadRecordsOfNamesOfTheirOwn(benchmark::State &state)
{
    QByteArray bytes = "[";
    for (qint64 i = 0; i < state.range(0); ++i) {
        if (i)
            bytes += ',';
        const QByteArray n = QByteArray::number(i);
        bytes += "{\"id\":\"r" + n + "\",\"a" + n + "\":1,\"b" + n + "\":2,\"c" + n + "\":3}";
    }
    bytes += ']';
    for (auto _ : state) {
        const auto records = readCollectionRecords(QStringLiteral("cars"), bytes);
        if (!records || records->size() != state.range(0))
            state.SkipWithError("not read");
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_ReadRecordsOfNamesOfTheirOwn)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A cell of digits and "-", as typed or imported.
void BM_ParseLongDigitRun(benchmark::State &state)
{
    const QString cell = QString(state.range(0), u'0') + u'-';
    for (auto _ : state) {
        benchmark::DoNotOptimize(parseNumber(cell));
        benchmark::DoNotOptimize(parseDate(ValueParser{}, cell));
    }
}
BENCHMARK(BM_ParseLongDigitRun)->Arg(3000)->Arg(300000)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace
