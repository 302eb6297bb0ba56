#pragma once

#include "Tp07.h"

class DataSet;

/// The application's data set as the print module sees it: display texts by random access or in
/// bulk (DataSet::readTexts), and the current record, which the module moves through DataSet so
/// the application's views follow.
/// The data set's errors (DataError) pass through to the module, which reports them.
class Tp07DataSetAdapter : public Tp07DataSet
{
public:
    explicit Tp07DataSetAdapter(DataSet& dataSet) : m_dataSet(dataSet) {}

    int fieldCount() const override;
    QString fieldName(int field) const override;
    int fieldIndex(const QString& name) const override;
    int fieldType(int field) const override;
    int recordCount() const override;
    int recNo() const override;
    void setRecNo(int recNo) override;
    QString text(int row, int field) const override;
    void texts(int first, int end, std::span<const int> fields, const Tp07RecordTexts& visit) const override;
    QString textCharacters(int field) const override;
    void textsAtLeast(int first, int end, std::span<const int> fields, int shortest,
                      const Tp07RecordTexts& visit) const override;
    bool textsReady(int first, int end, std::span<const int> fields) const override;

private:
    DataSet& m_dataSet;
};
