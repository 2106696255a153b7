/*
 * Supplies the shared setup for the screen tests. screensDefinition builds five collections:
 * customers, cars, deals, payments and costs. FakePageHost stands in for navigation by recording
 * pushes, pops, snackbars and confirmation questions, and ScreensFixture ties the pieces together.
 * The fixture's members initialise in declaration order, so the services scope that installs the
 * fake host is active before the constructor body runs initAppController, and that scope is torn
 * down first, before the host and the controller. Tests queue answers on the host before a screen
 * asks to confirm, then read the recorded lists; add stores a record under an id asked of the
 * controller's store.
 */
#pragma once

// A small app definition with every field type, a reference, child collections (numbered and
// newest first, and in table order), computed columns with colours, actions with shownWhen,
// a reminder and a validation; a controller over it and a page host that records what the
// screens ask of it.

#include "model/accessors.h"
#include "support/controller_access.h"
#include "model/definition_builder.h"
#include "screens/page_host.h"
#include "screens/page_model.h"
#include "screens/screen_services.h"
#include "engine/app_controller.h"
#include "text/value_formatter.h"

#include <QCoroTimer>
#include <QPointer>
#include <QTemporaryDir>

#include <deque>
#include <memory>

// Used only by the profit column's colour rule below.
inline const Colour green = Colour::rgb(0x4CAF50);
inline const Colour red = Colour::rgb(0xF44336);

// A handler that finishes at once, so actions can be listed and filtered by shownWhen without
// doing anything when run.
inline QCoro::Task<> noAction(ActionContext)
{
    co_return;
}

// Returned by value, so each caller gets its own copy to initialise a controller with.
inline AppDefinition screensDefinition()
{
    AppDefinition d;
    d.id = QStringLiteral("screens-test");
    d.defaultCurrency = QStringLiteral("Rs");

    CollectionDefinition customers;
    customers.key = QStringLiteral("customers");
    customers.pluralLabel = QStringLiteral("Customers");
    customers.singularLabel = QStringLiteral("Customer");
    customers.icon = QStringLiteral("person");
    customers.titleField = QStringLiteral("name");
    customers.fields = {field(QStringLiteral("name"), QStringLiteral("Name"), FieldType::text).required(),
                        field(QStringLiteral("phone"), QStringLiteral("Phone"), FieldType::phone)};
    // Returns a reminder for every customer, whatever its fields hold. The phone text is the
    // recipient, and the message is "Dear " followed by the name.
    customers.reminder = [](const Record &r, const RecordStore &, const ValueFormatter &) -> std::optional<ReminderMessage> {
        return ReminderMessage{textValue(r, u"phone"), QStringLiteral("Dear ") + textValue(r, u"name")};
    };

    CollectionDefinition cars;
    cars.key = QStringLiteral("cars");
    cars.pluralLabel = QStringLiteral("Cars");
    cars.singularLabel = QStringLiteral("Car");
    cars.icon = QStringLiteral("directions_car");
    cars.titleField = QStringLiteral("make");
    // One field of every type. Make, price, bought and the certified toggle are required, and
    // customer refers to the customers collection.
    cars.fields = {field(QStringLiteral("make"), QStringLiteral("Make"))
                       .required()
                       .hint(QStringLiteral("For example Corolla")),
                   field(QStringLiteral("year"), QStringLiteral("Year"), FieldType::number),
                   field(QStringLiteral("price"), QStringLiteral("Price"), FieldType::money).required(),
                   field(QStringLiteral("commission"), QStringLiteral("Commission"), FieldType::percent),
                   field(QStringLiteral("notes"), QStringLiteral("Notes"), FieldType::multiline),
                   field(QStringLiteral("email"), QStringLiteral("E-mail"), FieldType::email),
                   field(QStringLiteral("bought"), QStringLiteral("Bought on"), FieldType::date).required(),
                   field(QStringLiteral("fuel"), QStringLiteral("Fuel"), FieldType::choice)
                       .options({QStringLiteral("Petrol"), QStringLiteral("Diesel")}),
                   field(QStringLiteral("customer"), QStringLiteral("Customer"), FieldType::ref)
                       .refersTo(QStringLiteral("customers")),
                   field(QStringLiteral("imported"), QStringLiteral("Imported"), FieldType::toggle),
                   field(QStringLiteral("certified"), QStringLiteral("Certified"), FieldType::toggle).required()};
    ComputedColumnDefinition profit;
    profit.label = QStringLiteral("Profit");
    profit.isMoney = true;
    // Profit is price minus 1000. A price of 1500 gives 500 in green, while 1000 gives 0 in red,
    // because the colour test is strictly greater than 1000.
    profit.compute = [](const Record &r, const RecordStore &) { return Value(numberValue(r, u"price") - 1000.0); };
    profit.colour = [](const Record &r, const RecordStore &) -> std::optional<Colour> {
        return numberValue(r, u"price") > 1000 ? green : red;
    };
    ComputedColumnDefinition plain;
    plain.label = QStringLiteral("Plain");
    // Computes an empty value with no colour or money flag, to show a column with nothing in it.
    plain.compute = [](const Record &, const RecordStore &) { return Value(); };
    cars.computedColumns = {profit, plain};
    // Sell is shown unless fuel is exactly Diesel, so a car with no fuel still shows it. Always
    // passes an empty shownWhen.
    cars.actions = {ActionDefinition{QStringLiteral("Sell"), QStringLiteral("sell"), noAction,
                                     [](const Record &r, const RecordStore &) { return textValue(r, u"fuel") != u"Diesel"; }},
                    ActionDefinition{QStringLiteral("Always"), QStringLiteral("star"), noAction, {}}};
    // The section ignores both the record and the store, so every car's detail shows the same
    // one-row table: Paint, 200.
    cars.detailSections = {DetailSectionDefinition{QStringLiteral("Costs"), [](const Record &, const RecordStore &) {
                                                       TableData t;
                                                       t.headers = {QStringLiteral("What"), QStringLiteral("Amount")};
                                                       t.rows = {{Value(QStringLiteral("Paint")), Value(200.0)}};
                                                       return t;
                                                   }}};
    // Saving a car is refused with this message when its price is zero or below, even though price
    // is also a required field.
    cars.validate = [](const Record &r, const RecordStore &) -> std::optional<QString> {
        if (numberValue(r, u"price") <= 0)
            return QStringLiteral("Price must be above zero.");
        return std::nullopt;
    };

    CollectionDefinition deals;
    deals.key = QStringLiteral("deals");
    deals.pluralLabel = QStringLiteral("Deals");
    deals.singularLabel = QStringLiteral("Deal");
    deals.icon = QStringLiteral("handshake");
    // Deals are numbered with the DL- prefix, listed newest first, and hang under a car through
    // their car field.
    deals.numberPrefix = QStringLiteral("DL-");
    deals.newestFirst = true;
    deals.parentField = QStringLiteral("car");
    deals.fields = {field(QStringLiteral("car"), QStringLiteral("Car"), FieldType::ref)
                        .refersTo(QStringLiteral("cars"))
                        .required(),
                    field(QStringLiteral("amount"), QStringLiteral("Amount"), FieldType::money)};

    CollectionDefinition payments;
    payments.key = QStringLiteral("payments");
    payments.pluralLabel = QStringLiteral("Payments");
    payments.singularLabel = QStringLiteral("Payment");
    payments.icon = QStringLiteral("payments");
    // Payments hang under a deal and keep table order, having no newestFirst.
    payments.parentField = QStringLiteral("deal");
    payments.fields = {field(QStringLiteral("deal"), QStringLiteral("Deal"), FieldType::ref)
                           .refersTo(QStringLiteral("deals"))
                           .required(),
                       field(QStringLiteral("amount"), QStringLiteral("Amount"), FieldType::money)};

    CollectionDefinition costs;
    costs.key = QStringLiteral("costs");
    costs.pluralLabel = QStringLiteral("Costs");
    costs.singularLabel = QStringLiteral("Cost");
    costs.icon = QStringLiteral("build");
    // Costs are a second child collection of cars, beside deals.
    costs.parentField = QStringLiteral("car");
    costs.fields = {field(QStringLiteral("car"), QStringLiteral("Car"), FieldType::ref)
                        .refersTo(QStringLiteral("cars"))
                        .required(),
                    field(QStringLiteral("amount"), QStringLiteral("Amount"), FieldType::money)};

    d.collections = {customers, cars, deals, payments, costs};
    return d;
}

// Records what the screens ask of the navigator; answers questions from a script.
class FakePageHost : public PageHost {
public:
    explicit FakePageHost(AppController *c) : m_controller(c) {}
    // Deletes the pages still on the stack. QPointer gives null for any page already destroyed,
    // and deleting null does nothing.
    ~FakePageHost() override
    {
        for (auto &p : pages)
            delete p.data();
    }

    AppController *controller() const override { return m_controller; }
    // Takes the page without showing anything. pushed counts every call, even for a page pushed
    // twice.
    void pushPage(PageModel *page) override { pages.append(page); ++pushed; }
    // A page not on the stack is ignored. A known page is recorded in popped, marked closed, and
    // deleted once events are processed, so popped keeps its address for comparison only.
    void popPage(PageModel *page) override
    {
        if (pages.removeOne(page)) {
            popped.append(page);
            page->markClosed();
            page->deleteLater();
        }
    }
    void showSnackbar(const QString &text, int ms) override { snackbars.append({text, ms}); }
    // Records the question, then waits a millisecond so the caller truly suspends before the
    // answer comes. Answers are taken in queue order, and an empty queue answers no.
    QCoro::Task<bool> confirm(QString title, QString text, QString, QString) override
    {
        questions.append({title, text});
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        const bool yes = answers.empty() ? false : answers.front();
        if (!answers.empty())
            answers.pop_front();
        co_return yes;
    }

    // Returns the last pushed page as T, or null when nothing is on the stack, when that page has
    // been destroyed, or when it is not a T.
    template<class T>
    T *top() const
    {
        return pages.isEmpty() ? nullptr : qobject_cast<T *>(pages.last().data());
    }

    // Held as QPointer, so a page deleted elsewhere reads as null instead of dangling.
    QList<QPointer<PageModel>> pages;
    QList<PageModel *> popped;
    int pushed = 0;
    QList<std::pair<QString, int>> snackbars;
    QList<std::pair<QString, QString>> questions;
    // Consumed front first by confirm, one answer per question.
    std::deque<bool> answers;

private:
    AppController *m_controller;
};

// A controller over the test definition with an empty store, and the fake host installed.
struct ScreensFixture {
    AppDefinition definition = screensDefinition();
    AppController controller;
    // Declared before services, so the host outlives the scope that installs its address.
    FakePageHost host{&controller};

    ScreensFixture()
    {
        initAppController(&controller, definition);
        AppControllerTestAccess::setLoaded(controller, true);
    }
    // Initialised after host and before the constructor body, so the fake host is already in place
    // while initAppController runs.
    ScreenServicesScope services{withPageHost(&host)};

    // Starts from the services currently installed and swaps only the page host, leaving every
    // other service as it was.
    static ScreenServices withPageHost(PageHost *host)
    {
        ScreenServices s = screenServices();
        s.pageHost = host;
        return s;
    }
    // Same pattern, swapping only the URL launcher.
    static ScreenServices withUrlLauncher(UrlLauncher *launcher)
    {
        ScreenServices s = screenServices();
        s.urlLauncher = launcher;
        return s;
    }

    // The id is asked of newRecordId over the current store; the returned copy matches what was
    // put.
    Record add(const QString &collection, Values values)
    {
        Record r(collection, newRecordId(controller.store()), std::move(values));
        controller.store().putRecord(r);
        return r;
    }
};
