/*
 * Tracks whether the system asks for a dark interface. SystemAppearance holds the flag and signals
 * only when it flips. The platform subclass made by createPlatformAppearance reads the system once
 * when it is built. It reads again on each application palette change and, on Windows, on each
 * system setting-change message. On Windows the setting comes from the registry; elsewhere it is
 * judged from the palette's window and text colours.
 */
#include "platform/system_appearance.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

#include <functional>
#include <memory>

#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>
#include <QSettings>
#endif

SystemAppearance::SystemAppearance(bool dark, QObject *parent) : QObject(parent), m_dark(dark) {}

void SystemAppearance::setDark(bool dark)
{
    // Equal values return early, so darkChanged fires only on a real flip; a setting-change
    // message that leaves the theme alone emits nothing.
    if (m_dark == dark)
        return;
    m_dark = dark;
    Q_EMIT darkChanged();
}

namespace {

#ifdef Q_OS_WIN
bool readSystemDark()
{
    // Read afresh on each call. Only a stored 0 counts as dark; any other value, or an absent one,
    // counts as light.
    const QSettings personalize(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize"),
        QSettings::NativeFormat);
    // Absent means the light default of older systems.
    return personalize.value(QStringLiteral("AppsUseLightTheme"), 1).toInt() == 0;
}

// The leading members of the system's message record: window handle, then message id.
struct NativeMessageHead {
    void *window;
    unsigned int message;
};
constexpr unsigned int settingChangeMessage = 0x001A;

class SettingChangeFilter : public QAbstractNativeEventFilter {
public:
    explicit SettingChangeFilter(std::function<void()> onChange) : m_onChange(std::move(onChange)) {}
    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        // The message is cast to the head record only after the event type says it is a Windows
        // message. Any setting change triggers a full re-read, and setDark drops results that did
        // not change.
        if (eventType == "windows_generic_MSG" && message
            && static_cast<const NativeMessageHead *>(message)->message == settingChangeMessage)
            m_onChange();
        // Returning false lets every message go on to Qt and to other filters as usual.
        return false;
    }

private:
    std::function<void()> m_onChange;
};
#else
bool readSystemDark()
{
    const QPalette palette = QGuiApplication::palette();
    // Dark when the window background is darker than its text. For example, background lightness
    // 30 and text 220 gives dark; 240 and 20 gives light.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}
#endif

class PlatformAppearance : public SystemAppearance {
public:
    explicit PlatformAppearance(QObject *parent) : SystemAppearance(readSystemDark(), parent)
    {
        // With no application object, palette changes are not watched and the first reading stays.
        if (auto *app = QCoreApplication::instance())
            app->installEventFilter(this);
#ifdef Q_OS_WIN
        m_filter = std::make_unique<SettingChangeFilter>([this] { setDark(readSystemDark()); });
        QCoreApplication::instance()->installNativeEventFilter(m_filter.get());
#endif
    }
    ~PlatformAppearance() override
    {
#ifdef Q_OS_WIN
        // Removed before m_filter is destroyed, so the application never calls a filter that is
        // gone.
        if (auto *app = QCoreApplication::instance())
            app->removeNativeEventFilter(m_filter.get());
#endif
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only palette changes on the application object itself count; events for other watched
        // objects pass through untouched.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
            setDark(readSystemDark());
        return false;
    }

private:
#ifdef Q_OS_WIN
    std::unique_ptr<SettingChangeFilter> m_filter;
#endif
};

} // namespace

SystemAppearance *createPlatformAppearance(QObject *parent)
{
    return new PlatformAppearance(parent);
}
