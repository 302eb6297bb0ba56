#pragma once

#include "FieldType.h"
#include "RecordTexts.h"
#include "Value.h"

#include <vector>

/// The result of one query: its fields and rows. Values are read on demand by row (from 0) and
/// field; a result never changes once made.
class ValueFormatter;

class ResultSet
{
public:
    virtual ~ResultSet() = default;

    const std::vector<FieldDef>& fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    virtual int rowCount() const = 0;
    /// The value of one field of one row; both in range. Throws DataError when the file cannot
    /// be read there.
    virtual Value value(int row, int field) = 0;
    /// The texts of `fields` (in range) of the rows from `first` up to `end` (in range), one row
    /// after another, formatted by `formatter`; see RecordTextVisitor. A text of fewer than
    /// `shortest` characters may be handed out empty, unread. Throws DataError as value().
    virtual void readTexts(int first, int end, std::span<const int> fields, TextForm form,
                           const ValueFormatter& formatter, std::size_t shortest,
                           const RecordTextVisitor& visit);
    /// Said once the result is made, when its connection serves it alone (nothing else reads the
    /// file through it): the result may then read ahead on a thread of its own.
    virtual void readAheadAside() {}
    /// Whether readTexts() of these rows would come back without waiting for a reading aside
    /// (see readAheadAside()): work that can let the window paint meanwhile asks first. A reading
    /// aside that is due may start.
    virtual bool textsReady(int first, int end, std::span<const int> fields, TextForm form,
                            const ValueFormatter& formatter)
    {
        (void)first, (void)end, (void)fields, (void)form, (void)formatter;
        return true;
    }

protected:
    explicit ResultSet(std::vector<FieldDef> fields) : m_fields(std::move(fields)) {}

    std::vector<FieldDef> m_fields;
};
