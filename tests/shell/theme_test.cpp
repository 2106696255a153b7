/*
 * Tests colour and font setup. It covers the status colour sets and their blending, and the light
 * and dark app themes built from a generated scheme with overrides. UiTheme must follow a fake
 * system appearance through an animated blend. The bundled fonts must shape Urdu words with one
 * font.
 */
#include "platform/system_appearance.h"
#include "ui/app_theme.h"
#include "ui/status_colors.h"
#include "ui/ui_setup.h"
#include "ui/ui_theme.h"
#include "documents/document_fonts.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

TEST(StatusColors, ThemeWithoutThemOrNoThemeGivesTheLightOnes)
{
    // A null theme, or one whose statusColors was reset, falls back to the light set.
    EXPECT_EQ(statusColorsOf(nullptr), lightStatusColors());
    AppTheme bare = buildAppTheme(generatedScheme(true), QColor(0x0B1418), darkStatusColors());
    EXPECT_EQ(statusColorsOf(&bare), darkStatusColors());
    bare.statusColors.reset();
    EXPECT_EQ(statusColorsOf(&bare), lightStatusColors());
}

TEST(StatusColors, LerpBlendsEveryChannel)
{
    const StatusColors a = lightStatusColors();
    const StatusColors b = darkStatusColors();
    EXPECT_EQ(lerpStatusColors(a, b, 0.0), a);
    EXPECT_EQ(lerpStatusColors(a, b, 1.0), b);
    // With no target set, the blend returns the start colours at any fraction.
    EXPECT_EQ(lerpStatusColors(a, std::nullopt, 0.7), a);
    // #0F7A4D to #4ADE9A halfway.
    EXPECT_EQ(lerpStatusColors(a, b, 0.5).success, QColor(0x2D, 0xAC, 0x74));
    // Alpha blends too: halfway between 0 and 255 is 127.5, giving 128.
    EXPECT_EQ(lerpColour(QColor(0, 0, 0, 0), QColor(0, 0, 0, 255), 0.5).alpha(), 128);
}

TEST(AppTheme, OverridesSitOnTheGeneratedScheme)
{
    const AppTheme light = lightTheme();
    EXPECT_EQ(light.scheme.primary, QColor(0x0681AE));
    EXPECT_EQ(light.scheme.onSurface, QColor(0x0D1D23));
    EXPECT_EQ(light.scheme.surface, QColor(0xFFFFFF));
    EXPECT_EQ(light.scheme.error, QColor(0xB4382A));
    EXPECT_EQ(light.pageBackground, QColor(0xF4F9FB));
    // Values not overridden come from the generated scheme.
    EXPECT_EQ(light.scheme.primaryContainer, QColor(0xC4E7FF)); // derived, kept
    const AppTheme dark = darkTheme();
    EXPECT_EQ(dark.scheme.primary, QColor(0x099FD5));
    EXPECT_EQ(dark.scheme.onPrimary, QColor(0x003549));   // derived
    EXPECT_EQ(dark.scheme.surface, QColor(0x0F1417));     // derived
    EXPECT_EQ(dark.scheme.error, QColor(0xE5806F));
    EXPECT_EQ(dark.pageBackground, QColor(0x0B1418));
    EXPECT_EQ(dark.cardBorder().alphaF(), 0.6f);
}

TEST(UiTheme, FollowsTheSystemWhileRunningAndBlends)
{
    SystemAppearance appearance(false);
    UiTheme theme(&appearance, QStringLiteral("Public Sans"), QStringLiteral("Material Icons"));
    EXPECT_FALSE(theme.isDark());
    EXPECT_EQ(theme.success(), lightStatusColors().success);

    // isDark changes at once, but colours blend over time, so the background is still light right
    // after.
    appearance.setDark(true);
    EXPECT_TRUE(theme.isDark());
    // The blend starts from the light colours and ends on the dark ones.
    EXPECT_EQ(theme.pageBackground(), QColor(0xF4F9FB));
    QElapsedTimer timer;
    timer.start();
    // Events are processed in 20 ms slices for at most 5 seconds until the dark background is
    // reached.
    while (theme.pageBackground() != QColor(0x0B1418) && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(theme.pageBackground(), QColor(0x0B1418));
    EXPECT_EQ(theme.danger(), darkStatusColors().danger);

    // With animation off, the light colours apply as soon as the appearance changes.
    theme.setAnimated(false);
    appearance.setDark(false);
    EXPECT_EQ(theme.warning(), lightStatusColors().warning);
    EXPECT_EQ(theme.primary(), QColor(0x0681AE));
}

// An Urdu word is shaped by one font, the bundled Naskh, which has all its letters: with
// the machine's fallback, ہ and ے came from another font than their neighbours and the
// letters did not join.
TEST(UiFonts, UrduWordsComeFromOneFontWithEveryLetter)
{
    const UiFonts fonts = loadApplicationFonts();
    QFont font(fonts.textFamily);
    font.setPixelSize(16);
    // Each word must come out as a single glyph run from the bundled family.
    for (const QString &word : {QStringLiteral("مہینے"), QStringLiteral("گاہک"), QStringLiteral("سودے")}) {
        QTextLayout layout(word, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        ASSERT_EQ(runs.size(), 1) << word.toStdString();
        EXPECT_EQ(runs.first().rawFont().familyName(), bundledArabicFamily) << word.toStdString();
    }
}
