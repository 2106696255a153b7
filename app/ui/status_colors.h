#pragma once

#include <QColor>

#include <optional>

struct AppTheme;

// The four status colours a theme carries, looked up by shared views (badges, banners).
struct StatusColors {
    QColor success;
    QColor danger;
    QColor warning;
    QColor info;
    bool operator==(const StatusColors &) const = default;
};

StatusColors lightStatusColors();
StatusColors darkStatusColors();

// The status colours of the given theme; the light ones when there is no theme or it
// carries none.
StatusColors statusColorsOf(const AppTheme *theme);

// Per-channel blend of every field (alpha included); t = 0 gives a, t = 1 gives b.
// Without b, a itself.
StatusColors lerpStatusColors(const StatusColors &a, const std::optional<StatusColors> &b, double t);

// The per-channel blend of two colours.
QColor lerpColour(const QColor &a, const QColor &b, double t);
