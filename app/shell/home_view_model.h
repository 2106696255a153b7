#pragma once

// The home screen's state: the destination list, the selected destination and the layout
// for the window width. QML only lays out what this holds.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>

#include <vector>

#include "engine/app_controller.h"
struct AppDefinition;
class TranslatorBridge;

struct HomeDestination {
    enum class Kind { dashboard, collection, reports, settings };
    Kind kind = Kind::dashboard;
    QString label; // translated
    QString icon;
    QString collectionKey; // for a collection
};

QString destinationKindName(HomeDestination::Kind kind);

// Dashboard, the collections shown in navigation, Reports (only with reports), Settings.
std::vector<HomeDestination> homeDestinations(const AppDefinition &definition);

inline constexpr double wideLayoutWidth = 900;
inline constexpr double extendedRailWidth = 1200;
inline bool isWideLayout(double width) { return width >= wideLayoutWidth; }
inline bool isRailExtended(double width) { return width >= extendedRailWidth; }

class HomeViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *controller READ controllerObject WRITE setControllerObject NOTIFY controllerChanged)
    Q_PROPERTY(QObject *translator READ translatorObject WRITE setTranslatorObject NOTIFY destinationsChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool wide READ wide NOTIFY layoutChanged)
    Q_PROPERTY(bool railExtended READ railExtended NOTIFY layoutChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE selectDestination NOTIFY selectedIndexChanged)
    Q_PROPERTY(QVariantList destinations READ destinations NOTIFY destinationsChanged)
    Q_PROPERTY(QVariantMap selectedDestination READ selectedDestination NOTIFY selectedDestinationChanged)
    Q_PROPERTY(QString title READ title NOTIFY controllerChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY controllerChanged)
    Q_PROPERTY(QUrl collectionScreenUrl READ collectionScreenUrl CONSTANT)
    Q_PROPERTY(QString storageNotice READ storageNotice NOTIFY storageNoticeChanged)

public:
    explicit HomeViewModel(QObject *parent = nullptr);

    AppController *controller() const { return m_controller; }
    void setController(AppController *controller);
    QObject *controllerObject() const;
    void setControllerObject(QObject *controller);
    QObject *translatorObject() const;
    void setTranslatorObject(QObject *translator);

    double width() const { return m_width; }
    void setWidth(double width);
    bool wide() const { return isWideLayout(m_width); }
    bool railExtended() const { return isRailExtended(m_width); }

    int selectedIndex() const { return m_selectedIndex; }
    const std::vector<HomeDestination> &destinationList() const { return m_destinations; }
    QVariantList destinations() const;
    QVariantMap selectedDestination() const;
    QString title() const;
    QString icon() const;
    // What the user must know about stored documents that could not be read; empty when
    // there is nothing to say.
    QString storageNotice() const;
    // The list screen, once it is part of the build; empty until then.
    QUrl collectionScreenUrl() const;

    // The dashboard's go-to callback and the rail's selection.
    Q_INVOKABLE void goToDestination(int index) { selectDestination(index); }
    Q_INVOKABLE void selectDestination(int index);
    // A drawer entry: asks the drawer to close, then selects.
    Q_INVOKABLE void selectDestinationFromDrawer(int index);

Q_SIGNALS:
    void controllerChanged();
    void layoutChanged();
    void selectedIndexChanged();
    void selectedDestinationChanged();
    void destinationsChanged();
    void closeDrawerRequested();
    void storageNoticeChanged();

private:
    void rebuildDestinations();

    QPointer<AppController> m_controller;
    QPointer<TranslatorBridge> m_translator;
    double m_width = 0;
    int m_selectedIndex = 0;
    std::vector<HomeDestination> m_destinations;
};
