#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

// A growable area the JSON writers append to. Unlike std::string it never fills the room
// it makes: a writer asks for the most it may need, writes through the pointer and keeps
// only what it wrote. Kept and cleared between texts, it touches no fresh memory once it
// has held a text of the size.
class JsonBuffer {
public:
    JsonBuffer() = default;
    JsonBuffer(const JsonBuffer &) = delete;
    JsonBuffer &operator=(const JsonBuffer &) = delete;
    JsonBuffer(JsonBuffer &&other) noexcept
        : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
          m_capacity(std::exchange(other.m_capacity, 0))
    {
    }
    JsonBuffer &operator=(JsonBuffer &&other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        return *this;
    }
    ~JsonBuffer() { std::free(m_data); }

    const char *data() const { return m_data; }
    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity; }
    bool empty() const { return m_size == 0; }
    std::string_view view() const { return {m_data, m_size}; }

    // Empties the text and keeps the memory.
    void clear() { m_size = 0; }
    // Empties the text and gives the memory back.
    void release()
    {
        std::free(m_data);
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
    }
    // Room for at least n bytes in all.
    void reserve(size_t n)
    {
        if (n > m_capacity)
            grow(n);
    }

    // Where the next n bytes go (not filled); keep what was written with commit().
    char *room(size_t n)
    {
        if (m_capacity - m_size < n)
            grow(m_size + n);
        return m_data + m_size;
    }
    // Ends the text at end, a pointer into the room last made.
    void commit(const char *end) { m_size = size_t(end - m_data); }

    void append(const char *bytes, size_t n)
    {
        if (n == 0)
            return;
        std::memcpy(room(n), bytes, n);
        m_size += n;
    }
    JsonBuffer &operator+=(char c)
    {
        *room(1) = c;
        ++m_size;
        return *this;
    }
    JsonBuffer &operator+=(std::string_view s)
    {
        append(s.data(), s.size());
        return *this;
    }

private:
    void grow(size_t needed)
    {
        // Doubling keeps appends amortised O(1).
        const size_t capacity = std::max({needed, 2 * m_capacity, size_t(256)});
        void *data = std::realloc(m_data, capacity);
        if (!data)
            throw std::bad_alloc();
        m_data = static_cast<char *>(data);
        m_capacity = capacity;
    }

    char *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};
