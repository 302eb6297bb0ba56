#pragma once

#include <QStringView>
#include <cstring>
#include <memory>

/// Characters of many texts one after another, in memory reused from one record to the next: a
/// walk over many records writes each record's texts here and hands them out as views, so that
/// no text needs memory of its own. Writers put characters straight into it: reserve() room,
/// write there, then commit() the end.
class TextBuffer
{
public:
    /// A place for at least length more characters.
    char16_t* reserve(qsizetype length)
    {
        if (m_capacity - m_size < length)
            grow(length);
        return m_data.get() + m_size;
    }
    /// Takes the characters written at reserve() up to end.
    void commit(const char16_t* end) { m_size = end - m_data.get(); }

    void append(QStringView text)
    {
        char16_t* at = reserve(text.size());
        std::memcpy(at, text.utf16(), std::size_t(text.size()) * sizeof(char16_t));
        m_size += text.size();
    }

    qsizetype size() const { return m_size; }
    void clear() { m_size = 0; }
    /// The characters from `from` up to `to`; valid until the buffer next grows.
    QStringView view(qsizetype from, qsizetype to) const
    {
        return QStringView(m_data.get() + from, to - from);
    }

private:
    void grow(qsizetype length);

    std::unique_ptr<char16_t[]> m_data;
    qsizetype m_size = 0;
    qsizetype m_capacity = 0;
};
