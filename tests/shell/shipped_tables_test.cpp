/*
 * Loads the translation tables the program ships, as start-up does. It checks that each
 * non-English language gives a large table that translates "Settings". It also checks numbered
 * texts and placeholders, sentence forms of labels, and Qt's own toolkit texts through
 * ToolkitTranslator. Language state is reset before and after each test, so a loaded language
 * never carries over.
 */
#include "support/test_util.h"
#include "text/language.h"
#include "text/translate.h"
#include "ui/toolkit_translator.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// The tables the program ships, read from its resources as the start-up reads them.
// Their keys are checked against the code by scripts/l10n-merge.py --check (CTest l10n.tables).
namespace {
class ShippedTables : public ::testing::Test {
protected:
    void SetUp() override { resetLanguageState(); }
    void TearDown() override { resetLanguageState(); }
};

TEST_F(ShippedTables, EveryLanguageLoadsItsBundledTable)
{
    for (const LanguageOption &option : supportedLanguages()) {
        if (option.code == u"en")
            continue;
        runTask(loadLanguage(option.code));
        EXPECT_EQ(currentLanguage(), option.code);
        // More than 100 entries rules out a table that loaded only in part.
        EXPECT_GT(translationTable().size(), 100) << option.code.toStdString();
        EXPECT_NE(translate(QStringLiteral("Settings")), u"Settings") << option.code.toStdString();
    }
}

TEST_F(ShippedTables, TextsWithANumberUseTheirNumberEntry)
{
    runTask(loadLanguage(QStringLiteral("de")));
    // The number in the text is kept: "12" and "DL-0007" come back unchanged inside the
    // translation.
    EXPECT_EQ(translate(QStringLiteral("Installment 12")), u"Rate 12");
    EXPECT_EQ(translate(QStringLiteral("This car already has a deal (DL-0007). Cancel it first.")),
              u"Für dieses Fahrzeug gibt es bereits einen Verkauf (DL-0007). Stornieren Sie ihn zuerst.");
    // The {n} placeholder is filled with 61 in the translated form.
    EXPECT_EQ(translate(QStringLiteral("{n} days in stock"), {{QStringLiteral("n"), QStringLiteral("61")}}),
              u"61 Tage im Bestand");
}

TEST_F(ShippedTables, LabelsInsideSentencesKeepTheGermanCapital)
{
    runTask(loadLanguage(QStringLiteral("de")));
    // German keeps the capital on a noun inside a sentence, while French and English lower it.
    EXPECT_EQ(translateForSentence(QStringLiteral("Car")), u"Fahrzeug");
    runTask(loadLanguage(QStringLiteral("fr")));
    EXPECT_EQ(translateForSentence(QStringLiteral("Car")), u"véhicule");
    runTask(loadLanguage(QStringLiteral("en")));
    EXPECT_EQ(translateForSentence(QStringLiteral("Car")), u"car");
}

TEST_F(ShippedTables, ToolkitTextsComeFromTheTableWithOrWithoutMnemonic)
{
    ToolkitTranslator translator;
    QCoreApplication::installTranslator(&translator);
    runTask(loadLanguage(QStringLiteral("de")));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), u"Abbrechen");
    // A different context and a "&" mnemonic still find the same entry.
    EXPECT_EQ(QCoreApplication::translate("QGnomeTheme", "&Cancel"), u"Abbrechen");
    // A text without an entry stays Qt's own.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Retry"), u"&Retry");
    runTask(loadLanguage(QStringLiteral("en")));
    // Back in English, Qt's own text is returned with its mnemonic.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "&Cancel"), u"&Cancel");
    // The translator is removed so that later tests use Qt's own texts.
    QCoreApplication::removeTranslator(&translator);
}
} // namespace
