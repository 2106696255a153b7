/*
 * Tests the text-message reminders: the balance reminder for a deal and the visit invitation for a
 * lead. Setup stores one car, one customer with a phone and a business name in settings, and the
 * deal helper adds a deal with an optional single payment. The expected texts depend on the
 * formatter's currency and zero decimals.
 */
#include "dealership/reminders.h"
#include "dealership_fixture.h"

class Reminders : public DealershipTest {
protected:
    // Deals refer to the car "car" and customer "cu" stored here, and the business name comes from
    // the settings.
    void SetUp() override
    {
        DealershipTest::SetUp();
        put(u"cars"_s, u"car"_s, {{u"make"_s, u"Honda"_s}, {u"model"_s, u"Civic"_s}, {u"year"_s, 2021.0}});
        put(u"customers"_s, u"cu"_s, {{u"name"_s, u"Ayesha Khan"_s}, {u"phone"_s, u"+92 300 1234567"_s}});
        store.setSettings({{u"business"_s, u"Lahore Motors"_s}});
    }
    Record deal(const QString &id, const QString &car, double price, double paid,
                const QString &status = u"Delivered"_s)
    {
        const Record d = put(u"deals"_s, id,
                             {{u"car"_s, car},
                              {u"customer"_s, u"cu"_s},
                              {u"price"_s, price},
                              {u"status"_s, status},
                              {u"number"_s, u"DL-0007"_s}});
        // A payment of 0 is not stored, so the deal simply has no payments.
        if (paid != 0)
            put(u"payments"_s, id + u"p"_s, {{u"deal"_s, id}, {u"amount"_s, paid}});
        return d;
    }
    ValueFormatter formatter{u"Rs"_s, 0};
};

// Relies on the money formatter's text: currency, one blank, grouped digits, no decimals.
TEST_F(Reminders, DealReminderText)
{
    const auto m = dealReminder(deal(u"d"_s, u"car"_s, 2000, 1250), store, formatter);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->phoneNumber, u"+92 300 1234567"_s);
    // Balance 2,000 - 1,250 = 750; the car is shown as make, model and year.
    EXPECT_EQ(m->messageText, u"Dear Ayesha Khan, the balance for your Honda Civic 2021 (deal DL-0007) is Rs 750. "
                              u"Thank you, Lahore Motors."_s);

    // A missing car leaves its name empty; no business name leaves that empty too.
    store.setSettings({});
    const auto noCar = dealReminder(deal(u"d2"_s, u"gone"_s, 800, 0), store, formatter);
    ASSERT_TRUE(noCar);
    // The missing car and the cleared business name leave empty text in place, giving two blanks
    // before the parenthesis and a bare ", ." ending.
    EXPECT_EQ(noCar->messageText, u"Dear Ayesha Khan, the balance for your  (deal DL-0007) is Rs 800. Thank you, ."_s);
}

TEST_F(Reminders, DealReminderOffered)
{
    struct Case {
        const char *name;
        double price, paid;
        const char16_t *status;
        const char16_t *customer;
        bool offered;
    };
    const Case cases[] = {
        {"balance exactly 0.5", 100.5, 100, u"Delivered", u"cu", true},
        {"balance 0.49", 100.49, 100, u"Delivered", u"cu", false},
        {"overpaid", 100, 150, u"Booked", u"cu", false},
        {"cancelled deal owes nothing", 100, 0, u"Cancelled", u"cu", false},
        {"customer missing", 100, 0, u"Booked", u"nobody", false},
    };
    int n = 0;
    for (const Case &c : cases) {
        Record d = deal(u"x%1"_s.arg(++n), u"car"_s, c.price, c.paid, QString::fromUtf16(c.status));
        // The customer is overwritten after the deal helper runs so that the missing-customer case
        // points nowhere.
        d.set(u"customer"_s, QString::fromUtf16(c.customer));
        store.putRecord(d);
        EXPECT_EQ(dealReminder(d, store, formatter).has_value(), c.offered) << c.name;
    }
}

TEST_F(Reminders, LeadReminderText)
{
    const Record lead(u"leads"_s, u"l"_s,
                      {{u"name"_s, u"Bilal"_s}, {u"phone"_s, u"0300 7654321"_s}, {u"wants"_s, u"Civic 2019+"_s}});
    // The lead's own phone and wants text are used; no stored record is needed.
    const ReminderMessage m = leadReminder(lead, store, formatter);
    EXPECT_EQ(m.phoneNumber, u"0300 7654321"_s);
    EXPECT_EQ(m.messageText, u"Hello Bilal, this is Lahore Motors. We have cars matching what you are looking for "
                             u"(Civic 2019+). When would you like to come for a test drive?"_s);
}
