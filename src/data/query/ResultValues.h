#pragma once

#include "ResultSet.h"

/// A small result held in memory: the one row of a count query.
class ResultValues : public ResultSet
{
public:
    ResultValues(std::vector<FieldDef> fields, std::vector<std::vector<Value>> rows)
        : ResultSet(std::move(fields)), m_rows(std::move(rows))
    {}

    int rowCount() const override { return int(m_rows.size()); }
    Value value(int row, int field) override { return m_rows[std::size_t(row)][std::size_t(field)]; }

private:
    std::vector<std::vector<Value>> m_rows;
};
