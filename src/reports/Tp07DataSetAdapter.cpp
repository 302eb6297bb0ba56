/*
 * Passes the print module's reads and record moves straight on to the application's DataSet. It
 * keeps no records or position of its own, only a reference, so the data set must outlive the
 * adapter. Both bulk reads end in DataSet::readTexts.
 */
#include "Tp07DataSetAdapter.h"

#include "DataSet.h"

#include <algorithm>

int Tp07DataSetAdapter::fieldCount() const
{
    return m_dataSet.fieldCount();
}

QString Tp07DataSetAdapter::fieldName(int field) const
{
    return m_dataSet.fieldDef(field).name;
}

int Tp07DataSetAdapter::fieldIndex(const QString& name) const
{
    return m_dataSet.fieldIndex(name);
}

int Tp07DataSetAdapter::fieldType(int field) const
{
    // The module receives the enumerator's bare number, so renumbering the field types changes
    // what it sees.
    return int(m_dataSet.fieldDef(field).type);
}

int Tp07DataSetAdapter::recordCount() const
{
    return m_dataSet.recordCount();
}

int Tp07DataSetAdapter::recNo() const
{
    return m_dataSet.recNo();
}

void Tp07DataSetAdapter::setRecNo(int recNo)
{
    m_dataSet.setRecNo(recNo);
}

QString Tp07DataSetAdapter::text(int row, int field) const
{
    return m_dataSet.displayTextAt(row, field);
}

void Tp07DataSetAdapter::texts(int first, int end, std::span<const int> fields,
                               const Tp07RecordTexts& visit) const
{
    m_dataSet.readTexts(first, end, fields, TextForm::Display, visit);
}

void Tp07DataSetAdapter::textsAtLeast(int first, int end, std::span<const int> fields, int shortest,
                                      const Tp07RecordTexts& visit) const
{
    // A negative length counts as 0; cast unclamped, -1 would become the largest std::size_t.
    m_dataSet.readTexts(first, end, fields, TextForm::Display, std::size_t(std::max(shortest, 0)), visit);
}

QString Tp07DataSetAdapter::textCharacters(int field) const
{
    return m_dataSet.displayCharacters(field);
}

bool Tp07DataSetAdapter::textsReady(int first, int end, std::span<const int> fields) const
{
    // Must ask about the same text form that the bulk reads request.
    return m_dataSet.textsReady(first, end, fields, TextForm::Display);
}
