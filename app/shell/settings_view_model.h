#pragma once

// The settings screen's state: the working copy of the settings with the five text fields
// and the decimals switch, and the sync card. QML only lays out what this holds.

#include "engine/app_controller.h"
#include "model/values.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

#include <array>

// Replaces the store's settings, marks them changed and persists (which notifies).
QCoro::Task<> applySettings(AppController *controller, Values settings);
// Loads and stores the language, then notifies the controller's listeners.
QCoro::Task<> changeLanguage(AppController *controller, QString code);
// The sync card's status line while sync is on.
QString syncStatusText(const AppController &controller);

class SettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QString business READ business WRITE setBusiness NOTIFY fieldsChanged)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY fieldsChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY fieldsChanged)
    Q_PROPERTY(QString currency READ currency WRITE setCurrency NOTIFY fieldsChanged)
    Q_PROPERTY(QString footer READ footer WRITE setFooter NOTIFY fieldsChanged)
    Q_PROPERTY(bool twoDecimals READ twoDecimals WRITE toggleTwoDecimals NOTIFY fieldsChanged)
    Q_PROPERTY(bool syncOn READ syncOn NOTIFY syncChanged)
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncChanged)
    Q_PROPERTY(QString syncStatus READ syncStatus NOTIFY syncChanged)
    Q_PROPERTY(QString syncError READ syncError NOTIFY syncChanged)
    Q_PROPERTY(QString accountKey READ accountKey NOTIFY syncChanged)
    Q_PROPERTY(bool needsAccountKey READ needsAccountKey NOTIFY syncChanged)

public:
    // The text settings, in the order they are shown and saved.
    static inline const std::array<QString, 5> textKeys{QStringLiteral("business"), QStringLiteral("address"),
                                                       QStringLiteral("phone"), QStringLiteral("currency"),
                                                       QStringLiteral("footer")};

    explicit SettingsViewModel(QObject *parent = nullptr);

    AppController *controller() const { return m_controller; }
    void setController(AppController *controller);

    QString business() const { return m_texts[0]; }
    QString address() const { return m_texts[1]; }
    QString phone() const { return m_texts[2]; }
    QString currency() const { return m_texts[3]; }
    QString footer() const { return m_texts[4]; }
    void setBusiness(const QString &t) { setText(0, t); }
    void setAddress(const QString &t) { setText(1, t); }
    void setPhone(const QString &t) { setText(2, t); }
    void setCurrency(const QString &t) { setText(3, t); }
    void setFooter(const QString &t) { setText(4, t); }
    bool twoDecimals() const;
    // Changes the working copy only; the store sees it on Save.
    void toggleTwoDecimals(bool on);
    const Values &workingCopy() const { return m_working; }

    bool syncOn() const;
    bool syncing() const;
    QString syncStatus() const;
    QString syncError() const;
    QString accountKey() const;
    bool needsAccountKey() const;

    // The buttons. Each reports its outcome through messageShown.
    Q_INVOKABLE void chooseLanguage(const QString &code);
    Q_INVOKABLE void save();
    QCoro::Task<> saveBusinessDetails();
    Q_INVOKABLE void saveBackup();
    Q_INVOKABLE void restoreBackup();
    Q_INVOKABLE void syncNow();
    Q_INVOKABLE void turnOffSync();
    // The password dialog was confirmed.
    Q_INVOKABLE void turnOnSync(const QString &password, const QString &accountKey, bool reset);
    QCoro::Task<> runTurnOnSync(QString password, QString accountKey, bool reset);

Q_SIGNALS:
    void controllerChanged();
    void fieldsChanged();
    void syncChanged();
    // A message for the snackbar (already translated).
    void messageShown(const QString &text);

private:
    void setText(int index, const QString &text);
    void controllerNotified();
    // The working copy and the fields from the store's settings; fields and the switch the
    // user changed keep what the user made of them.
    void rebase();
    QString initialText(const Values &settings, int index) const;

    QPointer<AppController> m_controller;
    Values m_base; // the store's settings the working copy was made from
    Values m_working;
    std::array<QString, 5> m_texts;
    std::array<bool, 5> m_edited{};
    bool m_decimalsEdited = false;
    bool m_made = false;
};
