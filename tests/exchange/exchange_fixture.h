/*
 * Holds the shared fixture for the exchange tests. It builds a dealership controller over a
 * temporary data root with a fixed clock, and provides fake file dialogs that tests steer through
 * their public fields. It also adds gtest printers for QString and Value, so failed comparisons
 * show readable text.
 */
#pragma once

#include "dealership/dealership_definition.h"
#include "engine/app_controller.h"
#include "exchange/file_dialogs.h"
#include "model/clock.h"
#include "store/data_folder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

// Dialogs that answer with fixed paths; nothing means cancelled.
class FakeFileDialogs : public FileDialogs {
public:
    std::optional<QString> openPath;
    std::optional<QString> savePath;
    // These two fields record the arguments of the most recent call, so tests can check what the
    // dialog was asked for.
    QStringList askedExtensions;
    QString suggestedName;

    QCoro::Task<std::optional<QString>> chooseFileToOpen(QStringList extensions) override
    {
        askedExtensions = extensions;
        std::optional<QString> path = openPath; // a copy: the member stays for the next call
        co_return path;
    }
    QCoro::Task<std::optional<QString>> chooseFileToSave(QString name) override
    {
        suggestedName = name;
        std::optional<QString> path = savePath;
        co_return path;
    }
};

// The dealership over a fresh data root, with a fixed "today" of 5 March 2025.
class ExchangeTest : public ::testing::Test {
protected:
    // The data root and clock scopes are opened before the controller is created, so it starts
    // under both.
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        dataRoot.emplace(root.path() + u"/data"_s);
        clock.emplace(Clock::fixedAt(QDateTime(QDate(2025, 3, 5), QTime(10, 0))));
        controller = std::make_unique<AppController>();
        initAppController(controller.get(), dealershipDefinition());
    }
    void TearDown() override
    {
        // Teardown runs in reverse order: the controller goes first, then the scopes it was
        // created under.
        controller.reset();
        clock.reset();
        dataRoot.reset();
    }

    QString path(const QString &name) const { return root.path() + u'/' + name; }
    void writeFile(const QString &name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray readFile(const QString &name) const
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // This is the path at which the store writes a collection's JSON document, inside the data
    // root's tarnwell folder.
    QString documentPath(const QString &storeName) const { return root.path() + u"/data/tarnwell/"_s + storeName + u".json"_s; }

    QTemporaryDir root;
    std::optional<DataRootScope> dataRoot;
    std::optional<Clock::Scope> clock;
    std::unique_ptr<AppController> controller;
    FakeFileDialogs dialogs;
};

// gtest uses these overloads to print values in assertion failures, instead of raw bytes.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const Value &v, std::ostream *os)
{
    *os << v.textForm().toStdString();
}
