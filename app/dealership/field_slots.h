#pragma once

// Reads a few fields of many records by place. The records of a collection share their
// key list, so each field's place is looked up once per list, not once per record (once
// per record for records with a list of their own).

#include "model/record.h"

#include <QStringView>

#include <array>

template<size_t N>
class FieldSlots {
public:
    explicit FieldSlots(std::array<QStringView, N> names) : m_names(names) {}

    // The record's values of the fields, in the order given; nullptr where it has none.
    const std::array<const Value *, N> &of(const Record &record)
    {
        const FieldKeys *keys = record.values.keys();
        // Only a shared list lives on to be known again by its address.
        if (keys != m_keys || !keys->isShared()) {
            m_keys = keys;
            for (size_t i = 0; i < N; ++i)
                m_at[i] = keys->indexOf(m_names[i]);
        }
        for (size_t i = 0; i < N; ++i)
            m_values[i] = m_at[i] < 0 ? nullptr : &record.values.valueAt(m_at[i]);
        return m_values;
    }

private:
    std::array<QStringView, N> m_names;
    const FieldKeys *m_keys = nullptr;
    std::array<qsizetype, N> m_at{};
    std::array<const Value *, N> m_values{};
};
