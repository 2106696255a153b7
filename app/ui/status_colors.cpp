/*
 * Supplies the fixed light and dark status colours, a theme's own colours with a light fallback,
 * and the per-channel blends UiTheme uses while it fades between themes.
 */
#include "ui/status_colors.h"

#include "ui/app_theme.h"

#include <cmath>

StatusColors lightStatusColors()
{
    return {QColor(0x0F, 0x7A, 0x4D), QColor(0xB4, 0x38, 0x2A), QColor(0x8A, 0x5A, 0x00), QColor(0x06, 0x73, 0x9B)};
}

StatusColors darkStatusColors()
{
    return {QColor(0x4A, 0xDE, 0x9A), QColor(0xFF, 0x8A, 0x7A), QColor(0xF2, 0xB8, 0x4B), QColor(0x5C, 0xC8, 0xF0)};
}

StatusColors statusColorsOf(const AppTheme *theme)
{
    if (theme && theme->statusColors)
        return *theme->statusColors;
    return lightStatusColors();
}

QColor lerpColour(const QColor &a, const QColor &b, double t)
{
    // Rounds to the nearest integer, halves away from zero: from 0 to 255 at t = 0.5 gives 127.5,
    // so 128.
    const auto mix = [t](int x, int y) { return int(std::lround(x + (y - x) * t)); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()),
                  mix(a.alpha(), b.alpha()));
}

StatusColors lerpStatusColors(const StatusColors &a, const std::optional<StatusColors> &b, double t)
{
    if (!b)
        return a;
    return {lerpColour(a.success, b->success, t), lerpColour(a.danger, b->danger, t),
            lerpColour(a.warning, b->warning, t), lerpColour(a.info, b->info, t)};
}
