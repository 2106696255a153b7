#pragma once

#include <QString>

#include <string_view>
#include <unordered_map>

// Short texts read from one stored document, each held once: dates, makes, statuses and
// the ids of referenced records repeat across thousands of records, and a shared text
// costs no memory of its own. The pool keeps views into the document's bytes, so it
// lives no longer than they do.
class TextPool {
public:
    static constexpr size_t maxPooled = 32;

    // The pooled text of plain ASCII bytes; hit tells whether it was there already.
    const QString &text(std::string_view ascii, bool &hit)
    {
        auto [it, inserted] = m_texts.try_emplace(ascii);
        if (inserted)
            it->second = QString::fromLatin1(ascii.data(), qsizetype(ascii.size()));
        hit = !inserted;
        return it->second;
    }

private:
    std::unordered_map<std::string_view, QString> m_texts;
};
