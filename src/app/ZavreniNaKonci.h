#pragma once

#include "DataSet.h"

/// Closes the scratch data set when a read ends, also when it ends by an error.
class ZavreniNaKonci
{
public:
    explicit ZavreniNaKonci(DataSet& dataSet) : m_dataSet(dataSet) {}
    ~ZavreniNaKonci() { m_dataSet.close(); }
    ZavreniNaKonci(const ZavreniNaKonci&) = delete;
    ZavreniNaKonci& operator=(const ZavreniNaKonci&) = delete;

private:
    DataSet& m_dataSet;
};
