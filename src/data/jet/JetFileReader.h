#pragma once

#include "JetFile.h"
#include "JetHeader.h"
#include "JetQuerySql.h"

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

class JetDataPageCensus;
class JetTableReader;
class JetTextDecoder;
class PageReader;

/// A Jet database file read with our own page reader: the catalog (MSysObjects, whose
/// definition is always on page 2), the user tables and the saved select queries.
class JetFileReader : public JetFile
{
public:
    /// Opens the file and reads its catalog. Throws DataError.
    explicit JetFileReader(const QString& path);
    ~JetFileReader() override;

    const std::vector<JetObject>& objects() const override { return m_objects; }
    JetTable* table(const QString& name) override;
    QString querySql(const QString& name) override;
    PageReads pageReads() const override;
    void resetPageReads() override;
    std::shared_ptr<JetTableCounts> tableCounts() const override;
    void takeTableCounts(JetTableCounts& counts) override;

    /// One catalog row.
    struct CatalogEntry
    {
        QString name;
        int type = 0; ///< object type (Type & 0x7F): 1 table, 5 query, 6 linked table, ...
        std::uint32_t flags = 0;
        std::int32_t id = 0; ///< the low 24 bits are the first page of a table's definition
    };
    const std::vector<CatalogEntry>& catalog() const { return m_catalog; }
    const JetHeader& header() const { return m_header; }
    /// Any table of the catalog, system tables included; nullptr when there is none.
    JetTableReader* anyTable(const QString& name);

private:
    void readCatalog();
    JetTableReader* openTable(const CatalogEntry& entry);
    const CatalogEntry* findEntry(const QString& name, int type) const;
    const std::vector<JetQueryRow>& queryRows(std::int32_t objectId);

    std::unique_ptr<PageReader> m_pages;
    JetHeader m_header;
    std::unique_ptr<JetTextDecoder> m_text;
    std::unique_ptr<JetDataPageCensus> m_census;
    std::vector<CatalogEntry> m_catalog;
    std::vector<JetObject> m_objects;
    QHash<QString, std::shared_ptr<JetTableReader>> m_tables; ///< by case-folded name
    std::optional<QHash<std::int32_t, std::vector<JetQueryRow>>> m_queries;
};
