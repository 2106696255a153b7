#pragma once

#include <QObject>

// Whether the operating system asks for a dark or a light interface, and when that changes.
// The base class holds the state and is the fake that tests drive with setDark.
class SystemAppearance : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool dark READ isDark NOTIFY darkChanged)

public:
    explicit SystemAppearance(bool dark = false, QObject *parent = nullptr);

    bool isDark() const { return m_dark; }
    void setDark(bool dark);

Q_SIGNALS:
    void darkChanged();

private:
    bool m_dark = false;
};

// The appearance of the platform we run on: on Windows the "AppsUseLightTheme" setting,
// re-read when the system announces a settings change; elsewhere the platform palette,
// re-read when the application palette changes.
SystemAppearance *createPlatformAppearance(QObject *parent);
