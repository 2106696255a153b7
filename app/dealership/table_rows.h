#pragma once

// Per-row state kept beside a table and brought up to date from the table's change log,
// for values that follow the few records a save changes.

#include "model/record_store.h"

#include <QList>

#include <algorithm>
#include <optional>
#include <vector>

// Replays the kinds of the changes on the per-row state: an appended row gets a fresh
// entry, a removed one is dropped after `onRemove(row)` took its contribution away. Returns
// the rows to read again, numbered as the table is now; nothing when the changes do not fit
// the state (the caller builds it again).
template<class State, class OnRemove>
std::optional<std::vector<qsizetype>> replayTableChanges(std::vector<State> &state, const QList<TableChange> &changes,
                                                         OnRemove onRemove)
{
    std::vector<qsizetype> dirty;
    for (const TableChange &c : changes) {
        const qsizetype size = qsizetype(state.size());
        switch (c.kind) {
        case TableChange::replaced:
            if (c.at < 0 || c.at >= size)
                return std::nullopt;
            if (std::find(dirty.begin(), dirty.end(), c.at) == dirty.end())
                dirty.push_back(c.at);
            break;
        case TableChange::appended:
            if (c.at != size)
                return std::nullopt;
            state.emplace_back();
            dirty.push_back(c.at);
            break;
        case TableChange::removed:
            if (c.at < 0 || c.at >= size)
                return std::nullopt;
            onRemove(c.at);
            state.erase(state.begin() + c.at);
            std::erase(dirty, c.at);
            for (qsizetype &r : dirty)
                if (r > c.at)
                    --r;
            break;
        }
    }
    return dirty;
}
