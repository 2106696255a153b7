#pragma once

#include "store/secure_store.h"
#include "text/language.h"
#include "text/translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <chrono>

// Serves the small tables in fixtures/ in place of the shipped ones, each after a delay
// that a test may set per code, and starts every test in English with an empty
// in-memory secure store.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetLanguageState();
        auto store = std::make_unique<MemorySecureStore>();
        secure = store.get();
        setSecureStore(std::move(store));
        setLanguageSource([this](QString code) { return readFixture(code); });
    }
    void TearDown() override
    {
        setLanguageSource({});
        resetLanguageState();
        setSecureStore(std::make_unique<MemorySecureStore>());
    }

    static QString fixturePath(const QString &code)
    {
        return QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("fixtures/") + code +
                                                                          QStringLiteral(".json"));
    }

    QCoro::Task<std::optional<QByteArray>> readFixture(QString code)
    {
        ++reads;
        if (const int ms = delays.value(code, 0); ms > 0)
            co_await QCoro::sleepFor(std::chrono::milliseconds(ms));
        QFile file(fixturePath(code));
        if (!file.open(QIODevice::ReadOnly))
            co_return std::nullopt;
        co_return file.readAll();
    }

    MemorySecureStore *secure = nullptr;
    QHash<QString, int> delays; // milliseconds before a code's table arrives
    int reads = 0;
};
