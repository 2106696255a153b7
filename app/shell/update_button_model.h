#pragma once

// What the header's update button shows: the app id's process-wide check and, once it has
// found a newer version, the offer and the installer link.

#include <QObject>
#include <QPointer>
#include <QString>
#include <qqmlregistration.h>

class UpdateCheck;

class UpdateButtonModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString appId READ appId WRITE setAppId NOTIFY appIdChanged)
    Q_PROPERTY(bool available READ available NOTIFY resultChanged)
    Q_PROPERTY(QString version READ version NOTIFY resultChanged)
    Q_PROPERTY(QString builtInVersion READ builtInVersion CONSTANT)

public:
    explicit UpdateButtonModel(QObject *parent = nullptr) : QObject(parent) {}

    QString appId() const { return m_appId; }
    // Starts the app id's check on its first use; later ones share it.
    void setAppId(const QString &appId);
    bool available() const;
    QString version() const;
    QString builtInVersion() const;

    // Hands the installer link to the system's browser; whether that works is not checked.
    Q_INVOKABLE void downloadUpdate();

Q_SIGNALS:
    void appIdChanged();
    void resultChanged();

private:
    QString m_appId;
    QPointer<UpdateCheck> m_check;
};
