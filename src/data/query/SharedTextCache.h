#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

/// Remembers the index that a lookup of a text gave, by where the text's characters are.
///
/// A table scan hands out the texts of a column with few distinct values (a building, a room) as
/// copies of a few shared strings: a text whose characters are those of a string the caller keeps
/// is that string, and finding it again needs no hashing or comparing of its characters. A cache
/// of a fixed number of slots: a text it does not know (or no longer knows) is looked up as usual.
class SharedTextCache
{
public:
    /// The index remembered for a text with exactly these characters, or -1.
    qint64 find(const QString& text) const
    {
        if (!m_slots)
            return -1;
        const Slot& slot = m_slots[slotOf(text.constData())];
        return slot.characters == text.constData() && slot.size == text.size() && slot.characters
                   ? qint64(slot.index)
                   : -1;
    }

    /// Remembers index for the characters of `kept`: the caller keeps that string, unchanged, for
    /// as long as it asks this cache.
    void remember(const QString& kept, quint64 index)
    {
        if (kept.isEmpty())
            return;
        if (!m_slots)
            m_slots = std::make_unique<Slot[]>(Slots);
        m_slots[slotOf(kept.constData())] = Slot{kept.constData(), kept.size(), index};
    }

    void clear() { m_slots.reset(); }

private:
    static constexpr int SlotBits = 12;
    static constexpr std::size_t Slots = std::size_t(1) << SlotBits;

    struct Slot
    {
        const QChar* characters = nullptr;
        qsizetype size = 0;
        quint64 index = 0;
    };

    static std::size_t slotOf(const QChar* characters)
    {
        return std::size_t((quint64(quintptr(characters)) * 0x9E3779B97F4A7C15ull) >> (64 - SlotBits));
    }

    std::unique_ptr<Slot[]> m_slots;
};
