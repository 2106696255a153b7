#pragma once

// The home screen's state: the destination list, the selected destination and the layout
// for the window width. QML only lays out what this holds.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <qqmlregistration.h>

#include <vector>

#include "engine/app_controller.h"
#include "ui/translator_bridge.h"

struct AppDefinition;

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
    QML_ELEMENT
    Q_PROPERTY(AppController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(TranslatorBridge *translator READ translator WRITE setTranslator NOTIFY destinationsChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool wide READ wide NOTIFY layoutChanged)
    Q_PROPERTY(bool railExtended READ railExtended NOTIFY layoutChanged)
    Q_PROPERTY(int selectedIndex READ selectedIndex WRITE selectDestination NOTIFY selectedIndexChanged)
    Q_PROPERTY(QVariantList destinations READ destinations NOTIFY destinationsChanged)
    // A map whose keys depend on the destination's kind: QML reads it as a plain object.
    Q_PROPERTY(QVariant selectedDestination READ selectedDestinationValue NOTIFY selectedDestinationChanged)
    Q_PROPERTY(QString title READ title NOTIFY controllerChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY controllerChanged)
    Q_PROPERTY(QString storageNotice READ storageNotice NOTIFY storageNoticeChanged)

public:
    explicit HomeViewModel(QObject *parent = nullptr);

    AppController *controller() const { return m_controller; }
    void setController(AppController *controller);
    TranslatorBridge *translator() const { return m_translator; }
    void setTranslator(TranslatorBridge *translator);

    double width() const { return m_width; }
    void setWidth(double width);
    bool wide() const { return isWideLayout(m_width); }
    bool railExtended() const { return isRailExtended(m_width); }

    int selectedIndex() const { return m_selectedIndex; }
    const std::vector<HomeDestination> &destinationList() const { return m_destinations; }
    QVariantList destinations() const;
    QVariantMap selectedDestination() const;
    QVariant selectedDestinationValue() const { return selectedDestination(); }
    QString title() const;
    QString icon() const;
    // What the user must know about stored documents that could not be read; empty when
    // there is nothing to say.
    QString storageNotice() const;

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
