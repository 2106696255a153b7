#pragma once

// The application's two themes. The scheme tones come from the seed #099FD5 (tonal-spot
// variant, standard contrast), with our own overrides on top.

#include "ui/status_colors.h"

#include <QColor>
#include <QString>

#include <optional>

struct ColourScheme {
    bool dark = false;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor outline, outlineVariant;
    QColor inverseSurface, inverseOnSurface, inversePrimary;
    QColor surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
};

struct AppTheme {
    ColourScheme scheme;
    QColor pageBackground;
    std::optional<StatusColors> statusColors;
    // Roles the shared views use.
    QColor cardBorder() const; // outlineVariant at 60 %
    QColor mutedText() const { return scheme.onSurfaceVariant; }
};

// The generated schemes before our overrides.
ColourScheme generatedScheme(bool dark);

AppTheme lightTheme();
AppTheme darkTheme();
AppTheme buildAppTheme(const ColourScheme &scheme, const QColor &pageBackground, const StatusColors &statusColors);

// Fixed shapes and sizes of the component style.
namespace ThemeMetrics {
inline constexpr int cardRadius = 14;
inline constexpr int controlRadius = 10;
inline constexpr int minimumControlSize = 48;
} // namespace ThemeMetrics

// The text sizes in pixels. Every sized text in QML takes one of these, so the steps stay
// few and consistent.
namespace TypeScale {
inline constexpr int caption = 12;  // field labels, badges, rail labels, supporting texts
inline constexpr int body = 14;     // list summaries, messages
inline constexpr int subtitle = 16; // list titles, values, section headings
inline constexpr int title = 22;    // page and dialog titles
} // namespace TypeScale
