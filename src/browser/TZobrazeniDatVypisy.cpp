/*
 * Builds two plain texts about the data on view: a property sheet of a data set (title, a row per
 * field, the SQL text unless it is a table) and a listing of one record as "label: value" lines.
 * The sheet is made from the data set's definition and reads no record; the listing takes its
 * values from the form's widgets, so it holds what they show at that moment. Lines are parted by
 * CR LF, which also ends the sheet's last line but not the listing's.
 */
#include "TZobrazeniDat.h"

#include "DataSet.h"
#include "Dialogy.h"

#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <array>

QString TZobrazeniDat::NazevTypuPole(std::uint8_t typ)
{
    // The data layer's field-type codes are positions in this list.
    static constexpr std::array<const char*, 38> nazvy = {
        "Unknown",     "String",    "Smallint",  "Integer",    "Word",     "Boolean",    "Float",
        "Currency",    "BCD",       "Date",      "Time",       "DateTime", "Bytes",      "VarBytes",
        "AutoInc",     "Blob",      "Memo",      "Graphic",    "FmtMemo",  "ParadoxOle", "DBaseOle",
        "TypedBinary", "Cursor",    "FixedChar", "WideString", "Largeint", "ADT",        "Array",
        "Reference",   "DataSet",   "OraBlob",   "OraClob",    "Variant",  "Interface",  "IDispatch",
        "Guid",        "TimeStamp", "FMTBcd"};
    // The code is unsigned, so this one test covers the range: 3 gives "Integer", 37 gives
    // "FMTBcd", 38 and above the fallback text.
    if (typ < nazvy.size())
        return QString::fromLatin1(nazvy[typ]);
    return QStringLiteral("nezjištěno");
}

QString TZobrazeniDat::TitulekVlastnosti(const DataSet& dataSet)
{
    if (dataSet.commandType() == DataSet::CommandType::Table)
        return QStringLiteral("Vlastnosti tabulky ") + dataSet.commandText();
    return QStringLiteral("Vlastnosti tabulky - dataset podle SQL dotazu");
}

QString TZobrazeniDat::TextVlastnosti(const DataSet& dataSet)
{
    const QString titulek = TitulekVlastnosti(dataSet);
    QStringList radky = {titulek, OpakujZnak(QLatin1Char('='), int(titulek.size())), QString(),
                         QStringLiteral(" Č.   Název pole               Datový typ     Vel"), QString()};
    // A closed data set has no fields to list: its sheet keeps the column header with no rows
    // under it.
    if (dataSet.isOpen()) {
        for (int i = 0; i < dataSet.fieldCount(); ++i) {
            const FieldDef& pole = dataSet.fieldDef(i);
            // The widths repeat the header's columns, counted from 0: 2 + 4 puts the name at 6, 22
            // + 3 the type at 31, 12 + 3 the size at 46. A change to one needs the same change in
            // the header line.
            radky.append(ZarovnejText(QString::number(i + 1), 2, 2) + QStringLiteral(".   ") +
                         ZarovnejText(pole.name, 22, 0) + QStringLiteral("   ") +
                         ZarovnejText(NazevTypuPole(static_cast<std::uint8_t>(pole.type)), 12, 0) +
                         QStringLiteral("   ") + ZarovnejText(QString::number(pole.size), 2, 2));
        }
    }
    radky.append(QString());
    radky.append(QString());
    if (dataSet.commandType() != DataSet::CommandType::Table) {
        radky.append(QStringLiteral("SQL dotaz"));
        radky.append(QStringLiteral("========="));
        radky.append(QString());
        radky.append(dataSet.commandText());
        radky.append(QString());
    }
    QString text;
    for (const QString& radek : std::as_const(radky))
        text += radek + QStringLiteral("\r\n");
    return text;
}

QString TZobrazeniDat::TextVypisuZaznamu() const
{
    // The order here is the order of the listing. An empty value still gets its line, and the last
    // value comes from a label, not an edit box.
    const QList<std::pair<const QLabel*, QString>> radky = {
        {La_Nazev, Ed_Nazev->text()},
        {La_Typ, Ed_Typ->text()},
        {La_Vyrobce, Ed_Vyrobce->text()},
        {La_KodRFID, Ed_KodRFID->text()},
        {La_CarovyKod, Ed_CarovyKod->text()},
        {La_InventarniCislo, Ed_InventarniCislo->text()},
        {La_VyrobniCislo, Ed_VyrobniCislo->text()},
        {La_Budova, Ed_Budova->text()},
        {La_Mistnost, Ed_Mistnost->text()},
        {La_HmotnaOdpoved, Ed_HmotnaOdpoved->text()},
        {La_RokVyroby, Ed_RokVyroby->text()},
        {La_Poznamka, Ed_Poznamka->text()},
        {La_DatumRevize, Ed_DatumRevize->text()},
        {La_TerminPristiRev, Ed_TerminPristiRev->text()},
        {La_CelkoveHodnoceni, La_Hodnoceni->text()},
    };
    QStringList text;
    for (const auto& [popisek, hodnota] : radky)
        text.append(popisek->text() + QStringLiteral(": ") + hodnota);
    return text.join(QStringLiteral("\r\n"));
}
