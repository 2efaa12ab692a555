#pragma once
// Reads typed values and texts from a fuzz input in order; past its end every
// read gives the fallback (texts come back short or empty).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

class FuzzInput
{
public:
    FuzzInput(const uint8_t *data, size_t size)
        : m_data(data)
        , m_size(size)
    { }

    template<typename T>
    T take(T fallback)
    {
        if (m_size - m_at < sizeof(T))
            return fallback;
        T value;
        std::memcpy(&value, m_data + m_at, sizeof(T));
        m_at += sizeof(T);
        return value;
    }

    // A 16-bit length, limited to most, then that many bytes.
    std::string text(std::size_t most)
    {
        const std::size_t length = std::min<std::size_t>(take<uint16_t>(0), most);
        const std::size_t n = std::min(length, m_size - m_at);
        std::string s(reinterpret_cast<const char *>(m_data + m_at), n);
        m_at += n;
        return s;
    }

private:
    const uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};
