#include "screens/list_fixture.h"
#include "support/scoped_language.h"
#include "support/test_util.h"
#include "support/visible_texts.h"
#include "ui/qml_engine_objects.h"
#include "ui/ui_setup.h"
#include "ui_singletons.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
QStringList &qmlWarnings()
{
    static QStringList w;
    return w;
}

QtMessageHandler previousHandler = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        qmlWarnings().append(message);
    if (previousHandler)
        previousHandler(type, context, message);
}

// The controller behind the App singleton, shared by every view of these tests, as is
// the engine.
AppController &appController()
{
    static AppController *controller = makeGarageController().release();
    return *controller;
}

QQmlEngine &sharedEngine()
{
    static QQmlEngine *engine = [] {
        QQmlEngine *e = newUiEngine(QCoreApplication::instance());
        provideQmlObject(e, &appController());
        return e;
    }();
    return *engine;
}

void typeText(QWindow &window, const char *text)
{
    for (const char *p = text; *p; ++p)
        QTest::keyClick(&window, *p);
}

// Lays the rows out now rather than at the next frame, so that those the model removed are
// gone and the list's count, which it announces at layout, is current.
void settle(QQuickView &view)
{
    processEvents();
    QMetaObject::invokeMethod(view.rootObject()->findChild<QQuickItem *>(u"recordList"_s), "forceLayout");
    processEvents();
}

class CollectionScreenUi : public ::testing::Test {
protected:
    void SetUp() override
    {
        AppController &c = appController();
        c.store = std::make_unique<RecordStore>();
        for (int i = 1; i <= 60; ++i)
            addRecord(c, u"cars"_s, u"c%1"_s.arg(i),
                      {{u"name"_s, u"Car %1"_s.arg(i)},
                       {u"colour"_s, u"Red"_s},
                       {u"fuel"_s, i % 2 ? u"Petrol"_s : u"Diesel"_s},
                       {u"state"_s, i % 3 ? u"Available"_s : u"Sold"_s}});
        qmlWarnings().clear();
        previousHandler = qInstallMessageHandler(collectWarnings);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        EXPECT_TRUE(qmlWarnings().isEmpty()) << qmlWarnings().join(u'\n').toStdString();
    }

    std::unique_ptr<QQuickView> load(const QString &collection)
    {
        auto view = std::make_unique<QQuickView>(&sharedEngine(), nullptr);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        EXPECT_TRUE(loadFromModule(*view, u"Tarnwell"_s, u"CollectionScreen"_s, {{u"collectionKey"_s, collection}}));
        view->resize(800, 600);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    template<class T = QQuickItem>
    static T *child(QQuickView &view, const char *name)
    {
        return view.rootObject()->findChild<T *>(QString::fromLatin1(name));
    }
};

TEST_F(CollectionScreenUi, NotificationWhileSearchingKeepsTextFocusAndScroll)
{
    auto view = load(u"cars"_s);
    QQuickItem *search = child(*view, "searchField");
    QQuickItem *list = child(*view, "recordList");
    ASSERT_TRUE(search && list);

    search->forceActiveFocus();
    typeText(*view, "car");
    processEvents();
    ASSERT_EQ(search->property("text").toString(), u"car"_s);
    EXPECT_EQ(list->property("count").toInt(), 60);

    list->setProperty("contentY", 400.0);
    processEvents();
    const double scrolled = list->property("contentY").toDouble();
    ASSERT_GT(scrolled, 0.0);

    addRecord(appController(), u"cars"_s, u"c61"_s, {{u"name"_s, u"Car 61"_s}});
    addRecord(appController(), u"cars"_s, u"c5"_s, {{u"name"_s, u"Car 5 (sold)"_s}, {u"state"_s, u"Sold"_s}});
    appController().notify();
    processEvents();

    EXPECT_EQ(search->property("text").toString(), u"car"_s);
    EXPECT_TRUE(search->hasActiveFocus());
    EXPECT_EQ(list->property("count").toInt(), 61);
    EXPECT_DOUBLE_EQ(list->property("contentY").toDouble(), scrolled);
}

TEST_F(CollectionScreenUi, EmptyStatesAndFilter)
{
    auto view = load(u"cars"_s);
    QQuickItem *search = child(*view, "searchField");
    QQuickItem *empty = child(*view, "emptyState");
    ASSERT_TRUE(search && empty);
    EXPECT_FALSE(empty->isVisible());

    search->forceActiveFocus();
    typeText(*view, "zzz");
    settle(*view);
    EXPECT_TRUE(empty->isVisible());
    EXPECT_EQ(child<QObject>(*view, "emptyTitle")->property("text").toString(), u"No matches"_s);

    auto tags = load(u"tags"_s);
    EXPECT_TRUE(child(*tags, "emptyState")->isVisible());
    EXPECT_EQ(child<QObject>(*tags, "emptyTitle")->property("text").toString(), u"No tags yet"_s);
    EXPECT_FALSE(child(*tags, "filterBox")->isVisible());
}

// The toolbar, the rows and their badges, the chosen filter and the empty states follow a
// change of language in place: the screen then reads as one opened in that language.
TEST_F(CollectionScreenUi, TextsFollowALanguageChange)
{
    struct Case {
        const char *name;
        QString collection;
        QString filter;
        const char *search;
    };
    const Case cases[] = {
        {"rows", u"cars"_s, QString(), ""},
        {"chosen filter", u"cars"_s, u"Diesel"_s, ""},
        {"no matches", u"cars"_s, QString(), "zzz"},
        {"empty collection", u"tags"_s, QString(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto open = [&] {
            auto view = load(c.collection);
            auto *model = view->rootObject()->property("listModel").value<QObject *>();
            if (!c.filter.isEmpty())
                QMetaObject::invokeMethod(model, "onStatusFilterChanged", Q_ARG(QVariant, c.filter));
            if (*c.search) {
                child(*view, "searchField")->forceActiveFocus();
                typeText(*view, c.search);
            }
            settle(*view);
            return view;
        };
        ScopedLanguage language(translatorOf(&sharedEngine()));
        language.recordKeys();
        auto view = open();
        const std::string english = visibleTexts(view->rootObject());
        language.switchTo(u"de"_s, language.pseudoTable());
        settle(*view);
        const std::string switched = visibleTexts(view->rootObject());
        EXPECT_NE(switched, english);
        EXPECT_EQ(switched, visibleTexts(open()->rootObject()));
    }
}
} // namespace
