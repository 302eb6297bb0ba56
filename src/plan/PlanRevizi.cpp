/*
 * Reads the appliances due before the end of the plan with one query, puts each row into a period
 * and a building, and then gathers the buildings into groups and fills the table of counts. Groups
 * come second because the ranking of the buildings is known only after the last row. The
 * conditions for the selections are built from the same period bounds and building keys as the
 * counts, so a change to one side has to be made on the other too.
 */
#include "PlanRevizi.h"

#include "DataSet.h"
#include "Database.h"
#include "FieldType.h"
#include "ValueFormatter.h"
#include "ValueText.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

constexpr qint64 OleEpochJulianDay = 2415019; // 1899-12-30

// The quoted # signs are literal characters of the format: 1 March 2025 becomes #2025-03-01#.
QString literal(const QDate& date)
{
    return date.toString(QStringLiteral("'#'yyyy-MM-dd'#'"));
}

// Doubles each apostrophe so that it stays inside the literal: Hala 'A' becomes 'Hala ''A'''.
QString textLiteral(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// Days since 1899-12-30, so that bounds compare directly with stored dates: 1 January 1900 gives
// 2.
qint64 dayNumber(const QDate& date)
{
    return date.toJulianDay() - OleEpochJulianDay;
}

/// A building as the database tells buildings apart: text equal but for letter case is the same
/// building (Jet's text equality), numbers by value.
struct Budova
{
    QString kluc;      ///< case-folded text, or the number's text
    QString nazov;     ///< as first stored
    QString podmienka; ///< Budova = …
    // Rows of the building in all periods; ranks the buildings when the groups are chosen.
    qint64 spolu = 0;
};

} // namespace

// The periods touch without gap or overlap, each doDna being the next od. For 15 March 2025:
// overdue before 15 March, then 15 March up to 1 April, then whole months up to 1 March 2026.
std::vector<PlanRevizi::Obdobie> PlanRevizi::obdobiaOd(const QDate& dnes)
{
    const QLocale sk(QLocale::Slovak, QLocale::Slovakia);
    std::vector<Obdobie> obdobia;
    obdobia.push_back({QStringLiteral("po termíne"), QStringLiteral("po\ntermíne"), QDate(), dnes});
    QDate zaciatok = dnes;
    // Stays on the first of a month, while zaciatok differs from it only in the first round, where
    // the period begins today.
    QDate mesiac(dnes.year(), dnes.month(), 1);
    for (int i = 0; i < PocetObdobi - 1; ++i) {
        const QDate dalsi = mesiac.addMonths(1);
        const QString rok = QString::number(mesiac.year());
        obdobia.push_back(
            {sk.standaloneMonthName(mesiac.month()) + QLatin1Char(' ') + rok,
             sk.standaloneMonthName(mesiac.month(), QLocale::ShortFormat) + QLatin1Char('\n') + rok, zaciatok,
             dalsi});
        zaciatok = dalsi;
        mesiac = dalsi;
    }
    return obdobia;
}

PlanRevizi PlanRevizi::spocitaj(Database& database, const QDate& dnes, bool podlaBudov)
{
    PlanRevizi plan;
    plan.m_dnes = dnes;
    plan.m_obdobia = obdobiaOd(dnes);

    DataSet terminy;
    terminy.setConnection(&database);
    // There is no lower bound, since overdue rows may be of any age. The upper bound keeps the
    // period index within the table of counts.
    terminy.setCommandText(QStringLiteral("SELECT * FROM TerminyMereni WHERE TerminPristiRev < ") +
                           literal(plan.m_obdobia.back().doDna));
    terminy.open();
    const int termin = terminy.fieldIndex(QStringLiteral("TerminPristiRev"));
    const int stlpecBudovy = terminy.fieldIndex(QStringLiteral("Budova"));
    plan.m_maBudovy = stlpecBudovy >= 0;
    plan.m_podlaBudov = podlaBudov && plan.m_maBudovy;
    const bool budovaJeText = plan.m_maBudovy && (terminy.fieldDef(stlpecBudovy).jetType == JetType::Text ||
                                                  terminy.fieldDef(stlpecBudovy).jetType == JetType::Memo);

    // The first day of each period after the overdue one, as day numbers of stored dates.
    std::vector<qint64> hranice;
    for (std::size_t i = 1; i < plan.m_obdobia.size(); ++i)
        hranice.push_back(dayNumber(plan.m_obdobia[i].od));
    // Counts the bounds at or before the day. With today 15 March, 14 March gives 0 (overdue), 15
    // March gives 1 and 1 April gives 2. Rounding down drops the time of day, below zero as well.
    const auto obdobieDna = [&](double den) {
        const qint64 d = qint64(std::floor(den));
        return int(std::upper_bound(hranice.begin(), hranice.end(), d) - hranice.begin());
    };

    std::vector<Budova> budovy;
    QHash<QString, int> podlaKluca;
    // Index in budovy of the entry for rows without a building; -1 until the first such row is
    // met.
    int bezBudovy = -1;
    std::vector<std::pair<int, int>> zaznamy; // period, building (-1 without)
    // A number's text also goes into a condition, hence the C locale with its decimal point.
    const ValueFormatter formatter(QLocale::c());
    const int riadky = terminy.recordCount();
    zaznamy.reserve(std::size_t(riadky));
    for (int r = 0; r < riadky; ++r) {
        const Value datum = terminy.valueAt(r, termin);
        const OleDate* den = std::get_if<OleDate>(&datum);
        if (!den)
            continue;
        const int obdobie = obdobieDna(oleDateLinear(*den));
        int budova = -1;
        if (plan.m_podlaBudov) {
            const Value hodnota = terminy.valueAt(r, stlpecBudovy);
            // Decimals are held as text too, but compared as numbers.
            const QString* text = budovaJeText ? std::get_if<QString>(&hodnota) : nullptr;
            // Null and empty text count as one building, and the condition stored for a text
            // column covers both.
            if (isNull(hodnota) || (text && text->isEmpty())) {
                if (bezBudovy < 0) {
                    bezBudovy = int(budovy.size());
                    budovy.push_back({QString(), QStringLiteral("Bez budovy"),
                                      budovaJeText ? QStringLiteral("(Budova IS NULL OR Budova = '')")
                                                   : QStringLiteral("Budova IS NULL"),
                                      0});
                }
                budova = bezBudovy;
            } else {
                const QString zobrazene =
                    text ? *text : formatter.text(hodnota, terminy.fieldDef(stlpecBudovy));
                // "Hala A" and "HALA A" share one key. The spelling read first becomes the name
                // and goes into the condition, which finds the other spellings too because the
                // database ignores letter case.
                const QString kluc = text ? text->toCaseFolded() : zobrazene;
                auto it = podlaKluca.constFind(kluc);
                if (it == podlaKluca.constEnd()) {
                    const QString podmienka =
                        QStringLiteral("Budova = ") + (text ? textLiteral(*text) : zobrazene);
                    // The size before push_back is the index the new entry gets, so the two
                    // statements must keep this order.
                    it = podlaKluca.insert(kluc, int(budovy.size()));
                    budovy.push_back({kluc, zobrazene, podmienka, 0});
                }
                budova = it.value();
            }
            ++budovy[std::size_t(budova)].spolu;
        }
        zaznamy.emplace_back(obdobie, budova);
    }

    // The most frequent buildings on their own, in the order of their names; the rest together.
    std::vector<int> skupinaBudovy(budovy.size(), -1);
    if (plan.m_podlaBudov) {
        std::vector<int> poradie;
        for (int i = 0; i < int(budovy.size()); ++i) {
            // Rows without a building get a group of their own however many there are, so they
            // take no place in the ranking.
            if (i != bezBudovy)
                poradie.push_back(i);
        }
        // Stable, so that among equal counts the building read first wins the last free place.
        std::stable_sort(poradie.begin(), poradie.end(), [&](int a, int b) {
            return budovy[std::size_t(a)].spolu > budovy[std::size_t(b)].spolu;
        });
        const bool ostatne = int(poradie.size()) > NajviacBudov;
        std::vector<int> vlastne(poradie.begin(),
                                 poradie.begin() + std::min<std::size_t>(poradie.size(), NajviacBudov));
        const QCollator poradieNazvov{QLocale(QLocale::Slovak, QLocale::Slovakia)};
        // Rank decides which buildings stand alone, the name only where they stand.
        std::sort(vlastne.begin(), vlastne.end(), [&](int a, int b) {
            return poradieNazvov.compare(budovy[std::size_t(a)].nazov, budovy[std::size_t(b)].nazov) < 0;
        });
        QStringList vlastnePodmienky;
        for (int b : vlastne) {
            skupinaBudovy[std::size_t(b)] = int(plan.m_skupiny.size());
            plan.m_skupiny.push_back({budovy[std::size_t(b)].nazov,
                                      QStringLiteral("budova ") + budovy[std::size_t(b)].nazov,
                                      budovy[std::size_t(b)].podmienka});
            vlastnePodmienky << budovy[std::size_t(b)].podmienka;
        }
        if (ostatne) {
            const int skupina = int(plan.m_skupiny.size());
            for (std::size_t i = NajviacBudov; i < poradie.size(); ++i)
                skupinaBudovy[std::size_t(poradie[i])] = skupina;
            // Excludes the conditions of the named buildings instead of listing the others. With
            // 12 buildings, ten are excluded and two remain. Rows without a building are kept out
            // because they have their own group.
            QString podmienka = QStringLiteral("Budova IS NOT NULL AND NOT (") +
                                vlastnePodmienky.join(QStringLiteral(" OR ")) + QLatin1Char(')');
            if (budovaJeText)
                podmienka += QStringLiteral(" AND Budova <> ''");
            plan.m_skupiny.push_back(
                {QStringLiteral("Ostatné budovy"), QStringLiteral("ostatné budovy"), podmienka});
        }
        if (bezBudovy >= 0) {
            skupinaBudovy[std::size_t(bezBudovy)] = int(plan.m_skupiny.size());
            plan.m_skupiny.push_back({QStringLiteral("Bez budovy"), QStringLiteral("bez budovy"),
                                      budovy[std::size_t(bezBudovy)].podmienka});
        }
    }
    // One group with empty texts stands for the unsplit plan, and for a split one without any
    // rows, so group 0 exists in every plan.
    if (plan.m_skupiny.empty())
        plan.m_skupiny.push_back({});

    // One row of 13 counts per group: group 2, period 3 is at 2 * 13 + 3 = 29.
    plan.m_pocty.assign(plan.m_skupiny.size() * PocetObdobi, 0);
    for (const auto& [obdobie, budova] : zaznamy) {
        // Only an unsplit plan has records with building -1, and its single group is 0.
        const int skupina = budova < 0 ? 0 : skupinaBudovy[std::size_t(budova)];
        ++plan.m_pocty[std::size_t(skupina * PocetObdobi + obdobie)];
    }
    return plan;
}

int PlanRevizi::pocet(int obdobie) const
{
    int spolu = 0;
    for (std::size_t s = 0; s < m_skupiny.size(); ++s)
        spolu += pocet(obdobie, int(s));
    return spolu;
}

QString PlanRevizi::podmienkaObdobia(int obdobie) const
{
    const Obdobie& o = m_obdobia[std::size_t(obdobie)];
    // The overdue period has no first day, so only its end limits it.
    if (!o.od.isValid())
        return QStringLiteral("TerminPristiRev < ") + literal(o.doDna);
    return QStringLiteral("TerminPristiRev >= ") + literal(o.od) + QStringLiteral(" AND TerminPristiRev < ") +
           literal(o.doDna);
}

VyberSpotrebicov PlanRevizi::vyber(int obdobie) const
{
    const Obdobie& o = m_obdobia[std::size_t(obdobie)];
    const QString format = QStringLiteral("d.M.yyyy");
    QString nazov;
    // A first day other than the 1st marks a month already begun, which is named with its start:
    // "(od 15.3.2025)". On the 1st the current month is whole and is named like the others.
    if (!o.od.isValid())
        nazov = QStringLiteral("Po termíne (pred %1)").arg(o.doDna.toString(format));
    else if (o.od.day() != 1)
        nazov = QStringLiteral("Termín %1 (od %2)").arg(o.nazov, o.od.toString(format));
    else
        nazov = QStringLiteral("Termín %1").arg(o.nazov);
    return {nazov, podmienkaObdobia(obdobie)};
}

VyberSpotrebicov PlanRevizi::vyber(int obdobie, int skupina) const
{
    VyberSpotrebicov v = vyber(obdobie);
    const Skupina& s = m_skupiny[std::size_t(skupina)];
    // Empty for the unsplit group, whose selection is the whole period.
    if (s.podmienka.isEmpty())
        return v;
    v.nazov += QStringLiteral(", ") + s.vTitulku;
    // The brackets keep the group's condition one operand of AND, whatever operators it contains.
    v.podmienka += QStringLiteral(" AND (") + s.podmienka + QLatin1Char(')');
    return v;
}
