/*
 * Tests RowListModel, a list model whose rows carry an id and role values, by giving it rows
 * before and after a change. The Qt row signals it sends are compared with expected lines.
 * QAbstractItemModelTester checks each model against Qt's model rules while it changes. SignalLog
 * writes inserts, removals, moves, data changes and resets as text in the order sent, and rowsOf
 * and words turn short space-separated specs into rows.
 */
#include "ui/row_list_model.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

#include <algorithm>

namespace {
// The signals a model sends, one line each.
struct SignalLog {
    // One line per signal, such as "insert 1-1", "remove 0-0", "move 0->4", "change 3-3" or
    // "reset".
    QStringList lines;
    explicit SignalLog(QAbstractItemModel *m)
    {
        // Builds a handler for rowsInserted or rowsRemoved that logs the kind of signal with its
        // first and last rows.
        const auto range = [this](const char *what) {
            return [this, what](const QModelIndex &, int first, int last) {
                lines.append(QStringLiteral("%1 %2-%3").arg(QLatin1String(what)).arg(first).arg(last));
            };
        };
        QObject::connect(m, &QAbstractItemModel::rowsInserted, m, range("insert"));
        QObject::connect(m, &QAbstractItemModel::rowsRemoved, m, range("remove"));
        // Logs the first moved row and the destination row as Qt reports it. For a move down, that
        // destination is one past the target, so moving a to the end of "a b c d" logs "move
        // 0->4".
        QObject::connect(m, &QAbstractItemModel::rowsMoved, m,
                         [this](const QModelIndex &, int first, int, const QModelIndex &, int to) {
                             lines.append(QStringLiteral("move %1->%2").arg(first).arg(to));
                         });
        QObject::connect(m, &QAbstractItemModel::dataChanged, m, [this](const QModelIndex &a, const QModelIndex &b) {
            lines.append(QStringLiteral("change %1-%2").arg(a.row()).arg(b.row()));
        });
        QObject::connect(m, &QAbstractItemModel::modelReset, m, [this] { lines.append(QStringLiteral("reset")); });
    }
};

// Rows as "id" or "id=value", space separated; a row's value defaults to its id.
QList<RowListModel::Row> rowsOf(const QStringList &specs)
{
    // "b=new" gives id b with value new. "b" gives id b with value b, since section -1 of a string
    // with no '=' is the whole string.
    QList<RowListModel::Row> rows;
    for (const QString &spec : specs)
        rows.append({spec.section(QLatin1Char('='), 0, 0), {spec.section(QLatin1Char('='), -1)}});
    return rows;
}

// Empty parts are skipped, so "" gives an empty list, meaning no rows or no expected signals.
QStringList words(const char *text, char separator = ' ')
{
    return QString::fromLatin1(text).split(QLatin1Char(separator), Qt::SkipEmptyParts);
}

struct DiffCase {
    const char *name;
    const char *before;
    const char *after;
    const char *signalLines; // comma separated
};

// Each case fills a fresh model with the before rows, then sets the after rows and compares the
// logged signals, ids and values.
TEST(IdListModel, AppliesTheDifferenceById)
{
    const QList<DiffCase> cases = {
        {"insert", "a b c", "a x b c", "insert 1-1"},
        {"insert at both ends", "b", "a b c", "insert 0-0,insert 2-2"},
        {"into an empty list", "", "a b", "insert 0-1"},
        {"remove", "a b c d", "a d", "remove 1-2"},
        {"remove every row", "a b", "", "remove 0-1"},
        {"all new", "a b", "c d", "remove 0-1,insert 0-1"},
        {"move to the end", "a b c d", "b c d a", "move 0->4"},
        {"move to the front", "a b c d", "d a b c", "move 3->0"},
        {"change", "a b c", "a b=new c", "change 1-1"},
        {"change in runs", "a b c d", "a=1 b=2 c d=4", "change 0-1,change 3-3"},
        {"reverse", "a b c d", "d c b a", "move 2->4,move 1->4,move 0->4"},
        {"mixed", "a b c d e", "e b x d=new", "remove 2-2,remove 0-0,move 2->0,insert 2-2,change 3-3"},
        {"moved and changed", "a b c", "c=new a b", "move 2->0,change 0-0"},
        {"nothing changed", "a b", "a b", ""},
        {"a repeated id shows once", "a", "a b a=2", "insert 1-1"},
    };
    for (const DiffCase &c : cases) {
        SCOPED_TRACE(c.name);
        // A model with one role named value. The first setRows happens before the log connects, so
        // only the change to the after rows is logged.
        RowListModel model({"value"});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setRows(rowsOf(words(c.before)));
        SignalLog log(&model);
        const QList<RowListModel::Row> after = rowsOf(words(c.after));
        model.setRows(after);
        EXPECT_EQ(log.lines, words(c.signalLines, ','));
        QStringList ids;
        QStringList values;
        // Only the first row of each id is kept, as in "a b a=2": the model then holds a and b,
        // and a keeps the value a.
        for (const RowListModel::Row &row : after) {
            if (ids.contains(row.id))
                continue;
            ids.append(row.id);
            values.append(row.values.first().toString());
        }
        EXPECT_EQ(model.ids(), ids);
        for (int row = 0; row < model.count(); ++row)
            EXPECT_EQ(model.value(row, "value").toString(), values.value(row));
    }
}

// Three edits in 300 rows give single-row signals. Removing id 250 logs remove 250-250, and id
// 199, at index 199 after the removal, moves to the front as "move 199->0". "new" is then inserted
// at 11, behind the moved row.
TEST(IdListModel, ResetsOnlyWhenTheDifferenceIsBiggerThanAReset)
{
    QStringList ids;
    for (int i = 0; i < 300; ++i)
        ids.append(QString::number(i));
    const auto rowsOf = [](const QStringList &list) {
        QList<RowListModel::Row> rows;
        for (const QString &id : list)
            rows.append({id, {id}});
        return rows;
    };
    RowListModel model({"value"});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows(rowsOf(ids));

    // A handful of edits in a long list: single rows, never a reset.
    SignalLog log(&model);
    QStringList edited = ids;
    edited.removeAt(250);
    edited.insert(10, QStringLiteral("new"));
    edited.move(200, 0);
    model.setRows(rowsOf(edited));
    EXPECT_EQ(log.lines, words("remove 250-250,move 199->0,insert 11-11", ','));
    EXPECT_EQ(model.ids(), edited);

    // A new sort moves every row: one reset.
    log.lines.clear();
    QStringList reversed = edited;
    std::reverse(reversed.begin(), reversed.end());
    model.setRows(rowsOf(reversed));
    EXPECT_EQ(log.lines, words("reset"));
    EXPECT_EQ(model.ids(), reversed);
    EXPECT_EQ(model.value(0, "value").toString(), reversed.first());
}

// Roles start at Qt::UserRole in the order given, and count is a property announced by
// countChanged. An unknown row gives an empty id, an unknown id gives row -1, and an unknown role
// gives an invalid value.
TEST(IdListModel, RolesAreNamedAndCountFollowsTheRows)
{
    RowListModel model({"title", "summary"});
    const QHash<int, QByteArray> names = model.roleNames();
    EXPECT_EQ(names.value(Qt::UserRole), "title");
    EXPECT_EQ(names.value(Qt::UserRole + 1), "summary");
    int counted = 0;
    QObject::connect(&model, &IdListModel::countChanged, &model, [&] { ++counted; });
    model.setRows({{QStringLiteral("a"), {QStringLiteral("A"), QStringLiteral("first")}}});
    EXPECT_EQ(model.property("count").toInt(), 1);
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(model.data(model.index(0), Qt::UserRole + 1).toString(), u"first");
    EXPECT_EQ(model.idOfRow(0), u"a");
    EXPECT_TRUE(model.idOfRow(1).isEmpty());
    EXPECT_EQ(model.rowOfId(QStringLiteral("a")), 0);
    EXPECT_EQ(model.rowOfId(QStringLiteral("b")), -1);
    EXPECT_FALSE(model.value(0, "nosuch").isValid());
}
} // namespace
