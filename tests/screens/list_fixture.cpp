#include "screens/list_fixture.h"

#include "model/accessors.h"
#include "text/value_formatter.h"

using namespace Qt::StringLiterals;

namespace {
FieldDefinition field(const QString &key, const QString &label, FieldType type, bool showInList = false)
{
    FieldDefinition f;
    f.key = key;
    f.label = label;
    f.type = type;
    f.showInList = showInList;
    return f;
}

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
    cars.fields.push_back(field(u"name"_s, u"Name"_s, FieldType::text));
    cars.fields.push_back(field(u"colour"_s, u"Colour"_s, FieldType::text, true));
    FieldDefinition fuel = field(u"fuel"_s, u"Fuel"_s, FieldType::choice, true);
    fuel.options = {u"Petrol"_s, u"Diesel"_s};
    cars.fields.push_back(fuel);
    cars.fields.push_back(field(u"price"_s, u"Price"_s, FieldType::money));
    FieldDefinition owner = field(u"owner"_s, u"Owner"_s, FieldType::ref);
    owner.refCollection = u"people"_s;
    cars.fields.push_back(owner);
    FieldDefinition state = field(u"state"_s, u"State"_s, FieldType::choice);
    state.options = {u"Available"_s, u"Sold"_s};
    cars.fields.push_back(state);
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
    people.newestFirst = true;
    people.fields.push_back(field(u"name"_s, u"Name"_s, FieldType::text));
    people.fields.push_back(field(u"phone"_s, u"Phone"_s, FieldType::phone, true));
    d.collections.push_back(std::move(people));

    CollectionDefinition notes;
    notes.key = u"notes"_s;
    notes.pluralLabel = u"Notes"_s;
    notes.singularLabel = u"Note"_s;
    notes.icon = u"note"_s;
    notes.fields.push_back(field(u"text"_s, u"Text"_s, FieldType::multiline));
    ComputedColumnDefinition words;
    words.label = u"Words"_s;
    words.showInList = true;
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
    tags.fields.push_back(field(u"name"_s, u"Name"_s, FieldType::text));
    d.collections.push_back(std::move(tags));
    return d;
}
} // namespace

const AppDefinition &garageDefinition()
{
    static const AppDefinition definition = buildGarage();
    return definition;
}

std::unique_ptr<AppController> makeGarageController()
{
    auto controller = std::make_unique<AppController>();
    initAppController(controller.get(), garageDefinition());
    controller->loaded = true;
    return controller;
}

QString addRecord(AppController &controller, const QString &collection, const QString &id, const Values &values)
{
    controller.store->putRecord(Record(collection, id, values));
    return id;
}

ScopedTranslation::ScopedTranslation(QHash<QString, QString> table)
    : m_hook([table = std::move(table)](const QString &key, const TranslationParams &params) {
          QString text = table.value(key, key);
          for (const auto &[name, value] : params)
              text.replace(u'{' + name + u'}', value);
          return text;
      })
{
}
