/*
 * Builds the light and dark themes. Each starts from the fixed scheme that generatedScheme
 * returns, overrides a few roles with the application's own colours, and is then packed by
 * buildAppTheme with a page background and status colours.
 */
#include "ui/app_theme.h"

namespace {
QColor hex(quint32 rgb)
{
    // The alpha byte is forced to full, so every colour given as 0xRRGGBB is opaque.
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}
} // namespace

QColor AppTheme::cardBorder() const
{
    // A copy is changed, so the scheme's own outlineVariant keeps its alpha.
    QColor c = scheme.outlineVariant;
    c.setAlphaF(0.6f);
    return c;
}

ColourScheme generatedScheme(bool dark)
{
    ColourScheme s;
    s.dark = dark;
    // Each branch sets every colour role of ColourScheme, so no role is left at QColor's default.
    if (!dark) {
        s.primary = hex(0x1C6586), s.onPrimary = hex(0xFFFFFF);
        s.primaryContainer = hex(0xC4E7FF), s.onPrimaryContainer = hex(0x004C69);
        s.secondary = hex(0x4E616D), s.onSecondary = hex(0xFFFFFF);
        s.secondaryContainer = hex(0xD1E5F4), s.onSecondaryContainer = hex(0x364955);
        s.tertiary = hex(0x605A7D), s.onTertiary = hex(0xFFFFFF);
        s.tertiaryContainer = hex(0xE6DEFF), s.onTertiaryContainer = hex(0x484264);
        s.error = hex(0xBA1A1A), s.onError = hex(0xFFFFFF);
        s.errorContainer = hex(0xFFDAD6), s.onErrorContainer = hex(0x93000A);
        s.surface = hex(0xF6FAFE), s.onSurface = hex(0x181C1F);
        s.surfaceVariant = hex(0xDCE3E9), s.onSurfaceVariant = hex(0x41484D);
        s.outline = hex(0x71787D), s.outlineVariant = hex(0xC0C7CD);
        s.inverseSurface = hex(0x2C3134), s.inverseOnSurface = hex(0xEDF1F5), s.inversePrimary = hex(0x8FCEF3);
        s.surfaceContainerLow = hex(0xF0F4F8), s.surfaceContainer = hex(0xEAEEF2);
        s.surfaceContainerHigh = hex(0xE5E8ED), s.surfaceContainerHighest = hex(0xDFE3E7);
    } else {
        s.primary = hex(0x8FCEF3), s.onPrimary = hex(0x003549);
        s.primaryContainer = hex(0x004C69), s.onPrimaryContainer = hex(0xC4E7FF);
        s.secondary = hex(0xB5C9D7), s.onSecondary = hex(0x20333E);
        s.secondaryContainer = hex(0x364955), s.onSecondaryContainer = hex(0xD1E5F4);
        s.tertiary = hex(0xCAC1E9), s.onTertiary = hex(0x322C4C);
        s.tertiaryContainer = hex(0x484264), s.onTertiaryContainer = hex(0xE6DEFF);
        s.error = hex(0xFFB4AB), s.onError = hex(0x690005);
        s.errorContainer = hex(0x93000A), s.onErrorContainer = hex(0xFFDAD6);
        s.surface = hex(0x0F1417), s.onSurface = hex(0xDFE3E7);
        s.surfaceVariant = hex(0x41484D), s.onSurfaceVariant = hex(0xC0C7CD);
        s.outline = hex(0x8B9297), s.outlineVariant = hex(0x41484D);
        s.inverseSurface = hex(0xDFE3E7), s.inverseOnSurface = hex(0x2C3134), s.inversePrimary = hex(0x1C6586);
        s.surfaceContainerLow = hex(0x181C1F), s.surfaceContainer = hex(0x1C2023);
        s.surfaceContainerHigh = hex(0x262B2E), s.surfaceContainerHighest = hex(0x313539);
    }
    return s;
}

AppTheme lightTheme()
{
    ColourScheme s = generatedScheme(false);
    // Only primary, onPrimary, surface, onSurface and error differ from the generated light
    // scheme.
    s.primary = hex(0x0681AE);
    s.onPrimary = hex(0xFFFFFF);
    s.surface = hex(0xFFFFFF);
    s.onSurface = hex(0x0D1D23);
    s.error = hex(0xB4382A);
    return buildAppTheme(s, hex(0xF4F9FB), lightStatusColors());
}

AppTheme darkTheme()
{
    ColourScheme s = generatedScheme(true);
    // The dark theme overrides only primary and error.
    s.primary = hex(0x099FD5);
    s.error = hex(0xE5806F);
    return buildAppTheme(s, hex(0x0B1418), darkStatusColors());
}

AppTheme buildAppTheme(const ColourScheme &scheme, const QColor &pageBackground, const StatusColors &statusColors)
{
    // The status colours are always set here, although the field is optional.
    return AppTheme{scheme, pageBackground, statusColors};
}
