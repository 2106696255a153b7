// tarnwell_coldbench: one benchmark case per process, so that nothing an earlier case did
// (a warm heap, built caches) flatters a later one. bench/cold.py drives it.
//
//   tarnwell_coldbench generate <root> <percent>
//   tarnwell_coldbench load <root>
//   tarnwell_coldbench roundtrip <root>     (writes into the folder)
//   tarnwell_coldbench save <root> [list]
//   tarnwell_coldbench search <root> [change] [at-once]
//
// <root> holds the data folder (<root>/tarnwell/*.json.json). Prints one JSON line.

#include "cold_cases.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cstdio>
#include <exception>

namespace {
int usage()
{
    std::fputs("usage: tarnwell_coldbench generate <root> <percent> | load <root> | save <root> [list]"
               " | search <root> [change] [at-once]\n",
               stderr);
    return 2;
}

// "change" (search after a save) and "at-once" (type with no pause first), each at most once.
bool searchOptionsValid(const QStringList &options)
{
    for (const QString &o : options) {
        if ((o != u"change" && o != u"at-once") || options.count(o) > 1)
            return false;
    }
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    // Nothing here may reach the user's own folders, whatever a case does by mistake.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() < 2)
        return usage();
    const QString &command = args[0];
    const QString &root = args[1];
    const QString option = args.value(2);
    try {
        QJsonObject result;
        if (command == u"generate" && args.size() == 3)
            result = generateCase(root, option.toInt());
        else if (command == u"load" && args.size() == 2)
            result = loadCase(root);
        else if (command == u"roundtrip" && args.size() == 2)
            result = roundTripCase(root);
        else if (command == u"save" && (args.size() == 2 || option == u"list"))
            result = saveCase(root, option == u"list");
        else if (command == u"search" && searchOptionsValid(args.mid(2)))
            result = searchCase(root, args.contains(QStringLiteral("change")),
                                args.contains(QStringLiteral("at-once")));
        else
            return usage();
        std::printf("%s\n", QJsonDocument(result).toJson(QJsonDocument::Compact).constData());
        return 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "tarnwell_coldbench %s: %s\n", qPrintable(command), e.what());
        return 1;
    }
}
