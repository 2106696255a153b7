// Loads the record screens with their real QML, offscreen, and fails on any QML warning.

#include "record_screens_fixture.h"
#include "support/controller_access.h"

#include "screens/record_detail_model.h"
#include "screens/record_form_model.h"
#include "screens/quick_page_host.h"
#include "screens/screen_services.h"
#include "support/test_util.h"
#include "ui/qml_engine_objects.h"
#include "ui_singletons.h"

#include <QQmlApplicationEngine>
#include "ui/ui_setup.h"
#include <QQuickStyle>
#include <QQuickWindow>

#include <gtest/gtest.h>

namespace {
// Function-local static so the capture-less message handler below can reach it. It lives for the
// whole process, which is why the test clears it before installing the handler.
QStringList &qmlWarnings()
{
    static QStringList w;
    return w;
}

// Keeps warning, critical and fatal messages (every type but debug and info). It passes nothing on
// to the previous handler.
void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        qmlWarnings().append(message);
}

TEST(RecordScreensQml, FormAndDetailLoadWithoutWarnings)
{
    // Style and singletons are set before any engine exists. The controller is initialised over
    // the fixture's definition and marked loaded so the screens treat the store as ready.
    useApplicationStyle();
    uiSingletons();
    AppDefinition definition = screensDefinition();
    AppController controller;
    initAppController(&controller, definition);
    AppControllerTestAccess::setLoaded(controller, true);
    QuickPageHost host(&controller);
    ScreenServices services;
    services.pageHost = &host;
    // Declared after host, so the services that hold the host's address are uninstalled before the
    // host is destroyed.
    const ScreenServicesScope installed(std::move(services));

    Record car(QStringLiteral("cars"), QStringLiteral("car-1"),
               {{QStringLiteral("make"), Value(QStringLiteral("Civic"))}, {QStringLiteral("price"), Value(1500.0)},
                {QStringLiteral("bought"), Value(QStringLiteral("2024-03-01"))}});
    // The car is stored before any page opens. The deal refers to it through its car field, so the
    // car's detail page has a child deal to list.
    controller.store().putRecord(car);
    controller.store().putRecord(Record(QStringLiteral("deals"), QStringLiteral("deal-1"),
                                       {{QStringLiteral("car"), Value(car.id)},
                                        {QStringLiteral("number"), Value(QStringLiteral("DL-0001"))}}));

    qmlWarnings().clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect);
    {
        // The engine lives in this block, so it is destroyed before the previous handler is
        // restored, and any warnings from its teardown are still collected.
        QQmlApplicationEngine engine;
        provideUiSingletons(&engine);
        provideQmlObject(&engine, &host);
        // The window exposes the page stack through the stack alias so the test can read its
        // depth.
        engine.loadData(QByteArrayLiteral(R"(
import QtQuick
import QtQuick.Controls
import Tarnwell
ApplicationWindow {
    width: 1000; height: 760; visible: true
    property alias stack: pages
    RecordPageStack { id: pages; anchors.fill: parent }
}
)"));
        ASSERT_EQ(engine.rootObjects().size(), 1);
        QObject *stack = engine.rootObjects().first()->property("stack").value<QObject *>();
        ASSERT_NE(stack, nullptr);

        pushRecordDetailPage(&controller, car.collection, car.id);
        processEvents(10);
        // A depth of 2 means the detail page sits above the stack's first page.
        EXPECT_EQ(stack->property("depth").toInt(), 2);

        // The editor task is only created here; the test awaits it below, once the form has been
        // saved.
        auto editor = openRecordEditor(nullptr, &controller, car);
        processEvents(10);
        EXPECT_EQ(stack->property("depth").toInt(), 3);
        // Leaving the form pops it again; the detail stays.
        QList<RecordFormModel *> forms = host.findChildren<RecordFormModel *>();
        // Exactly one form model must be a child of the host: the one this editor opened.
        ASSERT_EQ(forms.size(), 1);
        forms.first()->save();
        EXPECT_TRUE(runTask(std::move(editor)));
        processEvents(10);
        EXPECT_EQ(stack->property("depth").toInt(), 2);
        // A change notification is sent while the handler still collects, so the pages left on the
        // stack refresh under the trap.
        controller.notify();
        processEvents(10);
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(qmlWarnings().isEmpty()) << qmlWarnings().join(u'\n').toStdString();
}
} // namespace
