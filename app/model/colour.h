#pragma once

#include <QString>
#include <cstdint>

// A colour as 0xAARRGGBB, free of the GUI module so the core stays QtCore only.
struct Colour {
    quint32 argb = 0xFF000000u;

    static constexpr Colour rgb(quint32 rrggbb) { return Colour{0xFF000000u | rrggbb}; }
    QString name() const // "#RRGGBB", as QML and QColor read it
    {
        return QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
    }
    bool operator==(const Colour &) const = default;
};
