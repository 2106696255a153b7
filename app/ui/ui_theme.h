/*
 * Exposes colours, fonts and sizes as read-only QML properties on one singleton. Each colour
 * getter calls mix() with a pointer to one ColourScheme member, so one function serves every role.
 * All colour properties and dark notify through the single changed() signal, so one emission makes
 * QML re-read every colour at once. The four status colours come from statusColors() instead of
 * the scheme. Fonts, radii and type sizes are CONSTANT and do not depend on light or dark.
 */
#pragma once

// The QML singleton `Theme`: the colours, fonts and shapes of the theme in effect. It
// follows the system's light or dark setting and blends from one theme to the other over
// 200 ms when that setting changes while the application runs.

#include "ui/app_theme.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantAnimation>
#include <qqmlregistration.h>

// Only pointers to these types are taken here, so declarations are enough.
class QJSEngine;
class QQmlEngine;
class SystemAppearance;

// Declares a read-only QColor property whose getter has the property's own name. Every colour
// declared this way shares the changed() signal.
#define TARNWELL_THEME_COLOUR(name) \
    Q_PROPERTY(QColor name READ name NOTIFY changed)

// QML_SINGLETON together with the static create() below lets the QML engine get its one instance
// through that factory rather than through a default constructor.
class UiTheme : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Theme)
    QML_SINGLETON
    Q_PROPERTY(bool dark READ isDark NOTIFY changed)
    TARNWELL_THEME_COLOUR(primary)
    TARNWELL_THEME_COLOUR(onPrimary)
    TARNWELL_THEME_COLOUR(primaryContainer)
    TARNWELL_THEME_COLOUR(onPrimaryContainer)
    TARNWELL_THEME_COLOUR(secondaryContainer)
    TARNWELL_THEME_COLOUR(onSecondaryContainer)
    TARNWELL_THEME_COLOUR(surface)
    TARNWELL_THEME_COLOUR(onSurface)
    TARNWELL_THEME_COLOUR(surfaceVariant)
    TARNWELL_THEME_COLOUR(surfaceContainerLow)
    TARNWELL_THEME_COLOUR(surfaceContainer)
    TARNWELL_THEME_COLOUR(surfaceContainerHigh)
    TARNWELL_THEME_COLOUR(outline)
    TARNWELL_THEME_COLOUR(outlineVariant)
    TARNWELL_THEME_COLOUR(cardBorder)
    TARNWELL_THEME_COLOUR(mutedText)
    TARNWELL_THEME_COLOUR(error)
    TARNWELL_THEME_COLOUR(inverseSurface)
    TARNWELL_THEME_COLOUR(inverseOnSurface)
    TARNWELL_THEME_COLOUR(inversePrimary)
    TARNWELL_THEME_COLOUR(pageBackground)
    TARNWELL_THEME_COLOUR(success)
    TARNWELL_THEME_COLOUR(danger)
    TARNWELL_THEME_COLOUR(warning)
    TARNWELL_THEME_COLOUR(info)
    Q_PROPERTY(QColor appTile READ appTile CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)
    Q_PROPERTY(int cardRadius READ cardRadius CONSTANT)
    Q_PROPERTY(int controlRadius READ controlRadius CONSTANT)
    Q_PROPERTY(int minimumControlSize READ minimumControlSize CONSTANT)
    Q_PROPERTY(int captionSize READ captionSize CONSTANT)
    Q_PROPERTY(int bodySize READ bodySize CONSTANT)
    Q_PROPERTY(int subtitleSize READ subtitleSize CONSTANT)
    Q_PROPERTY(int titleSize READ titleSize CONSTANT)

public:
    // The engine's own, as given to it (ui/qml_engine_objects.h).
    static UiTheme *create(QQmlEngine *engine, QJSEngine *);
    // The two font family names are kept as given and returned unchanged by the CONSTANT
    // fontFamily and iconFontFamily properties.
    UiTheme(SystemAppearance *appearance, QString fontFamily, QString iconFontFamily, QObject *parent = nullptr);

    // Reads m_target alone, never m_from, so dark has no in-between value.
    bool isDark() const { return m_target.scheme.dark; }
    // The theme being shown (the target theme once a blend has finished).
    const AppTheme &target() const { return m_target; }
    // success, danger, warning and info each call this afresh on every read; none of them caches
    // the result.
    StatusColors statusColors() const;
    // Off in tests that check a switch without waiting for the blend.
    void setAnimated(bool animated) { m_animated = animated; }

    // Adding a role needs a getter here and a matching TARNWELL_THEME_COLOUR line above, because
    // that macro expects a getter with the property's name.
    QColor primary() const { return mix(&ColourScheme::primary); }
    QColor onPrimary() const { return mix(&ColourScheme::onPrimary); }
    QColor primaryContainer() const { return mix(&ColourScheme::primaryContainer); }
    QColor onPrimaryContainer() const { return mix(&ColourScheme::onPrimaryContainer); }
    QColor secondaryContainer() const { return mix(&ColourScheme::secondaryContainer); }
    QColor onSecondaryContainer() const { return mix(&ColourScheme::onSecondaryContainer); }
    QColor surface() const { return mix(&ColourScheme::surface); }
    QColor onSurface() const { return mix(&ColourScheme::onSurface); }
    QColor surfaceVariant() const { return mix(&ColourScheme::surfaceVariant); }
    QColor surfaceContainerLow() const { return mix(&ColourScheme::surfaceContainerLow); }
    QColor surfaceContainer() const { return mix(&ColourScheme::surfaceContainer); }
    QColor surfaceContainerHigh() const { return mix(&ColourScheme::surfaceContainerHigh); }
    QColor outline() const { return mix(&ColourScheme::outline); }
    QColor outlineVariant() const { return mix(&ColourScheme::outlineVariant); }
    QColor cardBorder() const;
    // mutedText has no role of its own and reads onSurfaceVariant.
    QColor mutedText() const { return mix(&ColourScheme::onSurfaceVariant); }
    QColor error() const { return mix(&ColourScheme::error); }
    QColor inverseSurface() const { return mix(&ColourScheme::inverseSurface); }
    QColor inverseOnSurface() const { return mix(&ColourScheme::inverseOnSurface); }
    QColor inversePrimary() const { return mix(&ColourScheme::inversePrimary); }
    QColor pageBackground() const;
    QColor success() const { return statusColors().success; }
    QColor danger() const { return statusColors().danger; }
    QColor warning() const { return statusColors().warning; }
    QColor info() const { return statusColors().info; }
    // A fixed colour outside both schemes, so it is CONSTANT and never passed through mix().
    QColor appTile() const { return QColor(0x06, 0x81, 0xAE); }
    QString fontFamily() const { return m_fontFamily; }
    QString iconFontFamily() const { return m_iconFontFamily; }
    // Radii, control size and type sizes come from the ThemeMetrics and TypeScale constants and
    // are the same in light and dark.
    int cardRadius() const { return ThemeMetrics::cardRadius; }
    int controlRadius() const { return ThemeMetrics::controlRadius; }
    int minimumControlSize() const { return ThemeMetrics::minimumControlSize; }
    int captionSize() const { return TypeScale::caption; }
    int bodySize() const { return TypeScale::body; }
    int subtitleSize() const { return TypeScale::subtitle; }
    int titleSize() const { return TypeScale::title; }
    // The colour at the given opacity.
    Q_INVOKABLE QColor alpha(const QColor &colour, double opacity) const
    {
        // Works on a copy and replaces the alpha rather than scaling it. For example, a colour
        // already at 0.5 alpha, asked for 0.2, comes back at 0.2, not 0.1.
        QColor c = colour;
        c.setAlphaF(float(opacity));
        return c;
    }

Q_SIGNALS:
    // The one notify signal for dark and every colour property; the CONSTANT properties never
    // emit.
    void changed();

private:
    void follow();
    // Takes a pointer to a QColor member of ColourScheme, which selects the role to read.
    QColor mix(QColor ColourScheme::*role) const;

    // A QPointer reads null once the SystemAppearance it refers to is destroyed.
    QPointer<SystemAppearance> m_appearance;
    QString m_fontFamily;
    QString m_iconFontFamily;
    AppTheme m_from;
    AppTheme m_target;
    double m_t = 1.0;
    bool m_animated = true;
    // Held by value, so it stops and is destroyed together with the theme object.
    QVariantAnimation m_blend;
};
