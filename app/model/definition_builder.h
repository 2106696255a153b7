/*
 * A FieldBuilder holds the FieldDefinition being built. Each setter assigns one member and returns
 * the builder, so calls chain in any order, and a later call to the same setter wins. The builder
 * converts to FieldDefinition by copy, so it can stand wherever a definition is expected, such as
 * in a fields list. field() starts the chain, with text as the type unless another is given.
 */
#pragma once

// A field definition written in one expression, for the small definitions tests and
// benchmarks make in code:
//   field(u"owner"_s, u"Owner"_s, FieldType::ref).refersTo(u"customers"_s).required()

#include "model/definitions.h"

#include <utility>

class FieldBuilder {
public:
    FieldBuilder(QString key, QString label, FieldType type)
    {
        m_field.key = std::move(key);
        m_field.label = std::move(label);
        m_field.type = type;
    }

    // required(false) clears the flag again, as inList(false) does for showInList.
    FieldBuilder &required(bool on = true)
    {
        m_field.required = on;
        return *this;
    }
    FieldBuilder &inList(bool on = true)
    {
        m_field.showInList = on;
        return *this;
    }
    FieldBuilder &options(QStringList options)
    {
        m_field.options = std::move(options);
        return *this;
    }
    FieldBuilder &refersTo(QString collection)
    {
        m_field.refCollection = std::move(collection);
        return *this;
    }
    FieldBuilder &hint(QString hint)
    {
        m_field.hint = std::move(hint);
        return *this;
    }
    FieldBuilder &defaultValue(QString value)
    {
        m_field.defaultValue = std::move(value);
        return *this;
    }

    operator FieldDefinition() const { return m_field; }

private:
    FieldDefinition m_field;
};

inline FieldBuilder field(QString key, QString label, FieldType type = FieldType::text)
{
    return FieldBuilder(std::move(key), std::move(label), type);
}
