#pragma once

#include "model/secure_store.h"
#include "text/language.h"
#include "text/translate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>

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
        useSecureStore(std::move(store));
        files.emplace([this](QString code) { return readFixture(code); });
    }
    void TearDown() override
    {
        files.reset();
        resetLanguageState();
        secureStoreScope.reset();
    }
    // Replaces the test's secure store.
    void useSecureStore(std::unique_ptr<SecureStore> store)
    {
        secureStoreScope.reset();
        secureStoreScope.emplace(std::move(store));
    }
    std::optional<SecureStoreScope> secureStoreScope;
    std::optional<LanguageFilesScope> files;

    static QString fixturePath(const QString &code)
    {
        return QDir(QStringLiteral(TARNWELL_TESTS_DIR "/text")).filePath(QStringLiteral("fixtures/") + code +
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
