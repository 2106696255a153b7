/*
 * Exposes the theme's colours to QML and crossfades between the light and dark themes when the
 * system appearance changes. m_from and m_target hold the two ends, and m_t holds the progress,
 * which m_blend drives from 0 to 1 over 200 ms. Each colour getter blends the two ends at m_t, or
 * returns the target outright once m_t reaches 1. follow() starts each switch from the colours
 * currently shown.
 */
#include "ui/ui_theme.h"

#include "platform/system_appearance.h"
#include "ui/qml_engine_objects.h"

UiTheme::UiTheme(SystemAppearance *appearance, QString fontFamily, QString iconFontFamily, QObject *parent)
    : QObject(parent), m_appearance(appearance), m_fontFamily(std::move(fontFamily)),
      m_iconFontFamily(std::move(iconFontFamily))
{
    // Starts on the theme that matches the appearance, with both ends equal; no appearance means
    // light.
    m_target = appearance && appearance->isDark() ? darkTheme() : lightTheme();
    m_from = m_target;
    m_blend.setDuration(200);
    m_blend.setStartValue(0.0);
    m_blend.setEndValue(1.0);
    // Each animation step moves m_t and emits changed, so QML reads every colour again.
    connect(&m_blend, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_t = v.toDouble();
        Q_EMIT changed();
    });
    if (appearance)
        connect(appearance, &SystemAppearance::darkChanged, this, &UiTheme::follow);
}

void UiTheme::follow()
{
    const bool dark = m_appearance && m_appearance->isDark();
    if (dark == isDark())
        return;
    m_blend.stop();
    // Blend on from what is on screen now, so a quick second switch does not jump.
    AppTheme shown = m_target;
    shown.scheme = m_from.scheme;
    const auto fields = {&ColourScheme::primary, &ColourScheme::onPrimary, &ColourScheme::primaryContainer,
                         &ColourScheme::onPrimaryContainer, &ColourScheme::secondary, &ColourScheme::onSecondary,
                         &ColourScheme::secondaryContainer, &ColourScheme::onSecondaryContainer,
                         &ColourScheme::tertiary, &ColourScheme::onTertiary, &ColourScheme::tertiaryContainer,
                         &ColourScheme::onTertiaryContainer, &ColourScheme::error, &ColourScheme::onError,
                         &ColourScheme::errorContainer, &ColourScheme::onErrorContainer, &ColourScheme::surface,
                         &ColourScheme::onSurface, &ColourScheme::surfaceVariant, &ColourScheme::onSurfaceVariant,
                         &ColourScheme::outline, &ColourScheme::outlineVariant, &ColourScheme::inverseSurface,
                         &ColourScheme::inverseOnSurface, &ColourScheme::inversePrimary,
                         &ColourScheme::surfaceContainerLow, &ColourScheme::surfaceContainer,
                         &ColourScheme::surfaceContainerHigh, &ColourScheme::surfaceContainerHighest};
    for (auto role : fields)
        shown.scheme.*role = mix(role);
    shown.pageBackground = pageBackground();
    shown.statusColors = statusColors();
    m_from = shown;
    m_target = dark ? darkTheme() : lightTheme();
    // Without animation, m_t = 1 shows the new target at once.
    if (m_animated) {
        m_t = 0.0;
        m_blend.start();
    } else {
        m_t = 1.0;
    }
    Q_EMIT changed();
}

QColor UiTheme::mix(QColor ColourScheme::*role) const
{
    // At the end the target is returned exactly, with no rounding through lerpColour.
    if (m_t >= 1.0)
        return m_target.scheme.*role;
    return lerpColour(m_from.scheme.*role, m_target.scheme.*role, m_t);
}

QColor UiTheme::cardBorder() const
{
    QColor c = outlineVariant();
    // The outline variant at 60% opacity, blended like the other colours.
    c.setAlphaF(0.6f);
    return c;
}

QColor UiTheme::pageBackground() const
{
    if (m_t >= 1.0)
        return m_target.pageBackground;
    return lerpColour(m_from.pageBackground, m_target.pageBackground, m_t);
}

StatusColors UiTheme::statusColors() const
{
    if (m_t >= 1.0)
        return statusColorsOf(&m_target);
    return lerpStatusColors(statusColorsOf(&m_from), statusColorsOf(&m_target), m_t);
}

UiTheme *UiTheme::create(QQmlEngine *engine, QJSEngine *)
{
    return providedQmlObject<UiTheme>(engine);
}
