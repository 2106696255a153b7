/*
 * Builds the small garage definition that the list screen tests share, along with helpers over it:
 * a controller marked loaded over that definition, a direct record insert and a translation hook
 * for one test's scope. The definition has four collections: cars, people, notes and tags. It is
 * built once on first use and then read by every controller made here. The translation hook only
 * looks up the table and fills in placeholders; it knows nothing of the controller.
 */
#include "screens/list_fixture.h"
#include "support/controller_access.h"

#include "model/accessors.h"
#include "model/definition_builder.h"
#include "text/value_formatter.h"

using namespace Qt::StringLiterals;

namespace {
AppDefinition buildGarage()
{
    AppDefinition d;
    d.id = u"garage"_s;
    d.displayName = u"Garage"_s;
    d.icon = u"garage"_s;
    d.defaultCurrency = u"Rs"_s;

    CollectionDefinition cars;
    cars.key = u"cars"_s;
    cars.pluralLabel = u"Cars"_s;
    cars.singularLabel = u"Car"_s;
    cars.icon = u"directions_car"_s;
    cars.titleField = u"name"_s;
    cars.fields = {field(u"name"_s, u"Name"_s),
                   field(u"colour"_s, u"Colour"_s).inList(),
                   field(u"fuel"_s, u"Fuel"_s, FieldType::choice).inList().options({u"Petrol"_s, u"Diesel"_s}),
                   field(u"price"_s, u"Price"_s, FieldType::money),
                   field(u"owner"_s, u"Owner"_s, FieldType::ref).refersTo(u"people"_s),
                   field(u"state"_s, u"State"_s, FieldType::choice).options({u"Available"_s, u"Sold"_s})};
    // The badge depends only on the state choice. Sold and Available each get their own label and
    // colour; any other state, the empty one included, gives no badge.
    cars.badge = [](const Record &r, const RecordStore &) -> std::optional<BadgeSpec> {
        if (textValue(r, u"state") == u"Sold")
            return BadgeSpec{u"Sold"_s, Colour::rgb(0xC62828)};
        if (textValue(r, u"state") == u"Available")
            return BadgeSpec{u"Available"_s, Colour::rgb(0x2E7D32)};
        return std::nullopt;
    };
    d.collections.push_back(std::move(cars));

    CollectionDefinition people;
    people.key = u"people"_s;
    people.pluralLabel = u"People"_s;
    people.singularLabel = u"Person"_s;
    people.icon = u"person"_s;
    // People is the only collection here that lists its newest records first.
    people.newestFirst = true;
    people.fields = {field(u"name"_s, u"Name"_s), field(u"phone"_s, u"Phone"_s, FieldType::phone).inList()};
    d.collections.push_back(std::move(people));

    CollectionDefinition notes;
    notes.key = u"notes"_s;
    notes.pluralLabel = u"Notes"_s;
    notes.singularLabel = u"Note"_s;
    notes.icon = u"note"_s;
    notes.fields = {field(u"text"_s, u"Text"_s, FieldType::multiline)};
    ComputedColumnDefinition words;
    words.label = u"Words"_s;
    words.showInList = true;
    // Counts the words of the note: splitting on single spaces with empty parts dropped turns "a
    // b c" into three words. Empty text gives an empty value, not zero, so the column shows
    // nothing for a blank note.
    words.compute = [](const Record &r, const RecordStore &) -> Value {
        const QString text = textValue(r, u"text");
        if (text.isEmpty())
            return Value();
        return Value(qint64(text.split(u' ', Qt::SkipEmptyParts).size()));
    };
    notes.computedColumns.push_back(std::move(words));
    d.collections.push_back(std::move(notes));

    CollectionDefinition tags;
    tags.key = u"tags"_s;
    tags.pluralLabel = u"Tags"_s;
    tags.singularLabel = u"Tag"_s;
    tags.icon = u"label"_s;
    tags.fields = {field(u"name"_s, u"Name"_s)};
    d.collections.push_back(std::move(tags));
    return d;
}
} // namespace

const AppDefinition &garageDefinition()
{
    // Built on the first call and kept for the rest of the program, so every controller made by
    // makeGarageController reads the same definition object.
    static const AppDefinition definition = buildGarage();
    return definition;
}

std::unique_ptr<AppController> makeGarageController()
{
    auto controller = std::make_unique<AppController>();
    initAppController(controller.get(), garageDefinition());
    // Marking the controller loaded lets screens work without reading any data folder.
    AppControllerTestAccess::setLoaded(*controller, true);
    return controller;
}

QString addRecord(AppController &controller, const QString &collection, const QString &id, const Values &values)
{
    // Goes straight to the store under the id the caller chose, without the controller's save
    // path, so tests can pick readable ids.
    controller.store().putRecord(Record(collection, id, values));
    return id;
}

ScopedTranslation::ScopedTranslation(QHash<QString, QString> table)
    : m_hook([table = std::move(table)](const QString &key, const TranslationParams &params) {
          // A key missing from the table stands as its own text. Each {name} is then replaced by
          // its parameter, so "Hi {who}" with who set to "there" becomes "Hi there".
          QString text = table.value(key, key);
          for (const auto &[name, value] : params)
              text.replace(u'{' + name + u'}', value);
          return text;
      })
{
}
