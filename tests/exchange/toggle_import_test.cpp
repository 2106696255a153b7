/*
 * Imports a small three-field collection to check how text cells become toggle and percent values.
 * The definition is built once and reused. Each test makes its own data root and controller.
 */
#include "exchange/collection_import.h"
#include "exchange/import_table.h"
#include "model/accessors.h"
#include "model/definition_builder.h"
#include "engine/app_controller.h"
#include "store/data_folder.h"
#include "support/test_util.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
const AppDefinition &toggleDefinition()
{
    // This is built on first use and then shared by every caller.
    static const AppDefinition definition = [] {
        AppDefinition d;
        d.id = u"toggles"_s;
        d.displayName = u"Toggles"_s;
        CollectionDefinition c;
        c.key = u"items"_s;
        c.pluralLabel = u"Items"_s;
        c.singularLabel = u"Item"_s;
        c.fields = {field(u"name"_s, u"Name"_s), field(u"paid"_s, u"Paid"_s, FieldType::toggle),
                    field(u"share"_s, u"Share"_s, FieldType::percent)};
        d.collections = {c};
        return d;
    }();
    return definition;
}
} // namespace

TEST(ToggleImport, AcceptedWordsAndEmptyCells)
{
    QTemporaryDir root;
    DataRootScope dataRoot(root.path());
    AppController controller;
    initAppController(&controller, toggleDefinition());
    // Paid cells trace to true for Yes, TRUE, 1 and y, and to false for no, 0 and x. An empty cell
    // gives an empty Value. Share reads "12.5%" as 12.5, and "x" as 0.
    const QString csv = u"Name,Paid,Share\na,Yes,12.5%\nb,TRUE,\nc,1,x\nd,y,\ne,no,\nf,0,\ng,x,\nh,,\n"_s;
    const ImportOutcome outcome =
        runTask(importRows(&controller, u"items"_s, readImportTable(csv.toUtf8(), u"t.csv"_s)));
    EXPECT_EQ(outcome.count, 8);
    const QList<Record> items = recordsOf(controller.store(), u"items"_s);
    const QList<Value> paid{true, true, true, true, false, false, false, Value()};
    for (qsizetype i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].value(u"paid"), paid[i]) << i;
    EXPECT_EQ(items[0].value(u"share"), Value(12.5));
    EXPECT_EQ(items[2].value(u"share"), Value(qint64(0)));
}
