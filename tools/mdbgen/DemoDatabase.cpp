/*
 * Writes a demonstration database of electrical appliance inspections: one table with a row per
 * appliance and one of settings as key and value. Constant tables of appliance kinds, buildings
 * and notes supply the text, and a single seeded Draw makes the choices. write() runs both tables
 * through one JetWriter, each as beginTable, addRow for every row and endTable, with finish()
 * after the second. The draws share one stream, so adding, removing or moving one changes the
 * values that later draws yield.
 */
#include "DemoDatabase.h"

#include "CellValues.h"
#include "JetWriter.h"

#include <array>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// One sort of appliance, from which write() takes the fixed facts of a row and the limits for its
// drawn ones.
struct Kind
{
    QStringView name;
    // Parallel to makers: write() uses one index for both, so reordering only one of the arrays
    // would pair a model with the wrong maker.
    std::array<QStringView, 3> types;
    std::array<QStringView, 3> makers;
    // Compared with "I" in write(): only that class gets a protective conductor reading.
    QStringView protectionClass;
    int intervalMonths;
    // Both limits can be drawn. They are whole euros here; write() scales them to cents and then
    // to ten-thousandths.
    int priceLow; ///< euros
    int priceHigh;
};

// Intervals follow the usual practice: hand tools in workshops every 6 months, appliances in
// offices every 24.
const std::array<Kind, 22> kKinds{{
    {u"Vŕtačka príklepová",
     {u"GSB 13 RE", u"HP1630", u"D21441"},
     {u"Bosch", u"Makita", u"DeWalt"},
     u"II",
     6,
     60,
     250},
    {u"Uhlová brúska",
     {u"GWS 7-125", u"GA5030", u"G13SR4"},
     {u"Bosch", u"Makita", u"Hitachi"},
     u"II",
     6,
     45,
     190},
    {u"Aku skrutkovač",
     {u"GSR 12V-15", u"DF333D", u"DCD771"},
     {u"Bosch", u"Makita", u"DeWalt"},
     u"III",
     12,
     70,
     220},
    {u"Predlžovací kábel 25 m",
     {u"PK-25/3x1,5", u"P01325", u"KB 25"},
     {u"Emos", u"Solight", u"Kopp"},
     u"I",
     6,
     18,
     60},
    {u"Rozbočovacia zásuvková lišta",
     {u"P1315", u"PP54", u"ZL-5"},
     {u"Emos", u"Solight", u"Kopp"},
     u"I",
     12,
     8,
     35},
    {u"Zváračka",
     {u"Kempact 253R", u"TransSteel 2200", u"Ineos 200"},
     {u"Kemppi", u"Fronius", u"Güde"},
     u"I",
     6,
     650,
     2900},
    {u"Ponorné čerpadlo",
     {u"GC-DP 3730", u"GP 3001", u"PSP 400"},
     {u"Einhell", u"Güde", u"Kärcher"},
     u"I",
     12,
     55,
     180},
    {u"Vysávač",
     {u"VC 3000", u"BGL35MOV", u"WD 3"},
     {u"Electrolux", u"Bosch", u"Kärcher"},
     u"II",
     12,
     80,
     260},
    {u"Nabíjačka akumulátorov",
     {u"AL 1820 CV", u"DC18RC", u"DCB115"},
     {u"Bosch", u"Makita", u"DeWalt"},
     u"II",
     12,
     25,
     75},
    {u"Rýchlovarná kanvica",
     {u"KO 2001", u"8598", u"SWK 1701"},
     {u"Tefal", u"ETA", u"Sencor"},
     u"I",
     24,
     15,
     45},
    {u"Mikrovlnná rúra",
     {u"MO 20 A1W", u"NN-E201W", u"MS23K3513AW"},
     {u"Gorenje", u"Panasonic", u"Samsung"},
     u"I",
     24,
     70,
     160},
    {u"Chladnička",
     {u"RB31FERN", u"KGN36VLED", u"LNT4TE33X"},
     {u"Samsung", u"Bosch", u"Electrolux"},
     u"I",
     24,
     280,
     720},
    {u"Kávovar",
     {u"ESAM 3000.B", u"EA8108", u"EP2231/40"},
     {u"De'Longhi", u"Krups", u"Philips"},
     u"I",
     24,
     180,
     620},
    {u"Počítač",
     {u"OptiPlex 7090", u"ProDesk 400 G7", u"ThinkCentre M70s"},
     {u"Dell", u"HP", u"Lenovo"},
     u"I",
     24,
     550,
     1400},
    {u"Monitor", {u"P2422H", u"E24 G4", u"VG2448"}, {u"Dell", u"HP", u"ViewSonic"}, u"II", 24, 120, 330},
    {u"Tlačiareň",
     {u"LaserJet M404dn", u"ECOSYS P2040dn", u"MFC-L2710DW"},
     {u"HP", u"Kyocera", u"Brother"},
     u"I",
     24,
     150,
     480},
    {u"Stolová lampa",
     {u"Forså", u"WO46-B", u"Tara LED"},
     {u"Ikea", u"Solight", u"Philips"},
     u"II",
     24,
     12,
     55},
    {u"Ventilátor",
     {u"SFN 4040WH", u"VS 5110", u"TF 2000"},
     {u"Sencor", u"Concept", u"Ardes"},
     u"II",
     24,
     20,
     70},
    {u"Olejový radiátor",
     {u"AR4R11", u"OR 2009", u"HO 2500"},
     {u"Ardes", u"Sencor", u"Rowenta"},
     u"I",
     24,
     45,
     120},
    {u"Sušič rúk",
     {u"Jet Towel", u"Airblade V", u"HD-2000"},
     {u"Mitsubishi", u"Dyson", u"Jofel"},
     u"I",
     24,
     250,
     900},
    {u"Žehlička",
     {u"FV 4980", u"GC2998/80", u"DW 5135"},
     {u"Tefal", u"Philips", u"Rowenta"},
     u"I",
     24,
     30,
     110},
    {u"Varič elektrický",
     {u"ECP 1-K", u"SCP 1503", u"ES 2512"},
     {u"ETA", u"Sencor", u"Concept"},
     u"I",
     24,
     25,
     80},
}};

// A site with its rooms. Either of the two responsible people may be drawn for an appliance, but a
// failure note names the first. The rooms own their strings because some names are put together at
// run time.
struct Building
{
    QStringView name;
    std::vector<QString> rooms;
    std::array<QStringView, 2> responsible;
};

// The position of a building in this list is its index in write()'s roomWeights. No room list may
// be empty: a building without rooms would never be drawn.
std::vector<Building> buildings()
{
    // Both ends are included, so 101 to 114 makes 14 rooms.
    auto numbered = [](QStringView stem, int from, int to) {
        std::vector<QString> rooms;
        for (int i = from; i <= to; ++i)
            rooms.push_back(u"%1 %2"_s.arg(stem.toString(), QString::number(i)));
        return rooms;
    };
    std::vector<Building> list;
    std::vector<QString> office = numbered(u"Kancelária", 101, 114);
    // These six join the 14 numbered offices, giving this building 20 of the 50 rooms in the list.
    for (const QStringView room :
         {u"Zasadačka", u"Sekretariát", u"Kuchynka 1. posch.", u"Serverovňa", u"Archív", u"Recepcia"})
        office.push_back(room.toString());
    list.push_back({u"Administratívna budova A", office, {u"Mgr. Zuzana Horváthová", u"Ľubomír Krajčí"}});
    list.push_back({u"Výrobná hala 1",
                    {u"Dielňa – obrábanie"_s, u"Dielňa – zváranie"_s, u"Sklad náradia"_s, u"Údržba"_s,
                     u"Majster zmeny"_s, u"Montážna linka 1"_s, u"Montážna linka 2"_s, u"Lakovňa"_s},
                    {u"Jozef Mináč", u"Dušan Ťapák"}});
    list.push_back({u"Výrobná hala 2",
                    {u"Lisovňa"_s, u"Brúsiareň"_s, u"Kontrola kvality"_s, u"Sklad polotovarov"_s, u"Údržba"_s,
                     u"Kompresorovňa"_s},
                    {u"Róbert Žiak", u"Dušan Ťapák"}});
    list.push_back({u"Sklad Lieskovec",
                    {u"Expedícia"_s, u"Príjem tovaru"_s, u"Regálový sklad"_s, u"Nabíjareň VZV"_s,
                     u"Kancelária skladu"_s},
                    {u"Katarína Bieliková", u"Peter Ondruš"}});
    list.push_back(
        {u"Sociálna budova",
         {u"Jedáleň"_s, u"Kuchyňa"_s, u"Šatňa muži"_s, u"Šatňa ženy"_s, u"Umyváreň"_s, u"Ošetrovňa"_s},
         {u"Ivana Čerňanská", u"Ľubomír Krajčí"}});
    list.push_back({u"Garáže a dielne",
                    {u"Autodielňa"_s, u"Garáž 1"_s, u"Garáž 2"_s, u"Pneuservis"_s, u"Sklad olejov"_s},
                    {u"Peter Ondruš", u"Róbert Žiak"}});
    return list;
}

const std::array<QStringView, 3> kInspectors{u"Ing. Marek Kováč", u"Peter Šťastný", u"Ján Ďurica"};

// The array size is written out, so removing an entry without lowering it leaves an empty view at
// the end. Several texts contain |, < or &, which a reader exporting to delimited text or markup
// has to escape.
const std::array<QStringView, 12> kNotes{
    u"Bez závad.",
    u"Vymenená zástrčka.",
    u"Kábel poškodený | vymeniť prívod",
    u"Izolačný odpor < 2 MΩ, sledovať",
    u"Prívod & zástrčka skontrolované",
    u"Chýba štítok s výrobným číslom.",
    u"Odložené v sklade, mimo prevádzky.",
    u"Zariadenie zapožičané do haly 2.",
    u"Kryt prasknutý, opravené lepením – odporúčaná výmena krytu.",
    u"Ohmmeter: R < 0,1 Ω & I < 0,5 mA",
    u"Značka CE nečitateľná",
    u"Ovládač | zapínač drhne",
};

// Used just for rows that fail, in place of kNotes. The insulation text says less than 1 MΩ, which
// agrees with the range write() draws for failing rows.
const std::array<QStringView, 4> kFailures{
    u"Poškodená izolácia prívodnej šnúry – vyradiť z prevádzky!",
    u"Prerušený ochranný vodič.",
    u"Izolačný odpor < 1 MΩ – nevyhovuje.",
    u"Uvoľnená zástrčka & obnažené vodiče",
};

/// Draws from the seeded generator; std::mt19937_64's sequence is fixed by the standard, and the
/// mapping to ranges is ours, so the output does not depend on the standard library.
class Draw
{
public:
    explicit Draw(std::uint64_t seed) : engine_(seed) {}

    // Takes one value from the engine and returns 0 to n - 1. n must be positive, as zero would
    // divide by zero.
    int below(int n) { return static_cast<int>(engine_() % static_cast<std::uint64_t>(n)); }
    // Includes both ends: between(7, 16) is 7 + below(10). high must not be less than low.
    int between(int low, int high) { return low + below(high - low + 1); }
    // The shift keeps the top 53 bits, as many as a double holds exactly, and the divisor is 2^53.
    // The result is therefore at least 0 and always less than 1.
    double unit() { return static_cast<double>(engine_() >> 11) / 9007199254740992.0; }
    // Because unit() never reaches 1, a probability of 1 always succeeds and 0 never does.
    bool chance(double p) { return unit() < p; }
    template <typename T> const T& pick(const T* data, std::size_t size)
    {
        return data[below(static_cast<int>(size))];
    }
    // The container must not be empty, and the result refers into it, so the container has to
    // outlive the use of the result.
    template <typename C> const auto& pick(const C& c)
    {
        return c[static_cast<std::size_t>(below(static_cast<int>(c.size())))];
    }

private:
    std::mt19937_64 engine_;
};

// Spends one draw per digit and keeps leading zeros, which is why the result is text and not a
// number.
QString digits(Draw& draw, int count)
{
    QString s;
    s.reserve(count);
    for (int i = 0; i < count; ++i)
        s.append(QChar(u'0' + draw.below(10)));
    return s;
}

QString hexDigits(Draw& draw, int count)
{
    // The array also holds the terminating null at index 16, which below(16) cannot reach.
    static constexpr char16_t hex[] = u"0123456789ABCDEF";
    QString s;
    s.reserve(count);
    for (int i = 0; i < count; ++i)
        s.append(QChar(hex[draw.below(16)]));
    return s;
}

// Leaves the time at its default of midnight, so the stored value is a whole number of days.
Cell date(QDate d)
{
    return cellvalues::toOleDate(d);
}

} // namespace

// The order of these 23 columns is a contract with write(), which fills its row by position. A
// column added, removed or moved here needs the same change there.
TableLayout DemoDatabase::appliancesTable()
{
    return TableLayout{u"TerminyMereni"_s,
                       {
                           {u"Id"_s, ColumnType::AutoNumber},
                           {u"Spotrebic_id"_s, ColumnType::Long},
                           {u"Nazev"_s, ColumnType::Text, 100},
                           {u"Typ"_s, ColumnType::Text, 50},
                           {u"Vyrobce"_s, ColumnType::Text, 50},
                           {u"KodRFID"_s, ColumnType::Text, 30},
                           {u"CarovyKod"_s, ColumnType::Text, 30},
                           {u"InventarniCislo"_s, ColumnType::Text, 30},
                           {u"VyrobniCislo"_s, ColumnType::Text, 30},
                           {u"Budova"_s, ColumnType::Text, 50},
                           {u"Mistnost"_s, ColumnType::Text, 50},
                           {u"HmotnaOdpoved"_s, ColumnType::Text, 50},
                           {u"RokVyroby"_s, ColumnType::Integer},
                           {u"TridaOchrany"_s, ColumnType::Text, 5},
                           {u"IntervalRevize"_s, ColumnType::Byte},
                           {u"DatumRevize"_s, ColumnType::DateTime},
                           {u"TerminPristiRev"_s, ColumnType::DateTime},
                           {u"RevizniTechnik"_s, ColumnType::Text, 50},
                           {u"IzolacniOdpor"_s, ColumnType::Double},
                           {u"OdporOchrVodice"_s, ColumnType::Single},
                           {u"CelkoveHodnoceni"_s, ColumnType::Boolean},
                           {u"Cena"_s, ColumnType::Currency},
                           {u"Poznamka"_s, ColumnType::Memo},
                       }};
}

// Each setting is a row of its own, so a new setting needs no new column.
TableLayout DemoDatabase::settingsTable()
{
    return TableLayout{u"IniTable"_s,
                       {{u"Klic"_s, ColumnType::Text, 50}, {u"Hodnota"_s, ColumnType::Text, 255}}};
}

// The contents depend on the options alone: the seed drives the draws, and today is passed in and
// not read from the clock. A row count of zero or less leaves the appliance table empty but still
// writes the settings.
void DemoDatabase::write(const QString& path, const Options& options)
{
    Draw draw(options.seed);
    const QDate today = options.today;
    // Falls between 07:00 and 16:59. The same time goes into the creation date of the file and the
    // export date in the settings, so the two agree.
    const QTime exportTime(draw.between(7, 16), draw.below(60));

    JetWriter::Options writerOptions;
    writerOptions.created = cellvalues::toOleDate(today, exportTime);
    JetWriter writer(path, writerOptions);

    const std::vector<Building> sites = buildings();
    // Bigger buildings hold more appliances: weight by the number of rooms.
    std::vector<int> roomWeights;
    // Adds the index of a building once per room: twenty 0s, eight 1s, six 2s and so on, 50
    // entries in all. Drawing an entry and then a room of that building gives each room the same
    // chance, 1 in 50.
    for (std::size_t b = 0; b < sites.size(); ++b)
        roomWeights.insert(roomWeights.end(), sites[b].rooms.size(), static_cast<int>(b));

    // One flag serves both tables, so they are either both compressed or both not.
    const bool compressed = options.layout == Layout::Compact;
    TableLayout appliances = appliancesTable();
    appliances.unicodeCompression = compressed;
    writer.beginTable(appliances);
    // Reused for every appliance. Each pass must assign every cell, with an empty Cell for NULL,
    // or a value from the previous appliance would remain.
    std::vector<Cell> row(appliances.columns.size());
    int applianceId = 20'000;
    for (int i = 1; i <= options.rows; ++i) {
        const Kind& kind = draw.pick(kKinds);
        // The 3 is the size of the types and makers arrays in Kind and has to change with them.
        const int variant = draw.below(3);
        const Building& site = sites[static_cast<std::size_t>(draw.pick(roomWeights))];
        const QString& room = draw.pick(site.rooms);
        // Decided once, early, because the readings, the overall verdict and the note further down
        // must tell the same story.
        const bool fails = draw.chance(0.07);
        // Steps of 1 to 3 keep the numbers unique and rising but with gaps, so they differ from
        // the row's own Id.
        applianceId += 1 + draw.below(3);

        // The next inspection is due `interval` months after the last one; place it around today.
        const int interval = kind.intervalMonths;
        QDate next;
        // One draw is compared with rising limits: 2% of rows have no next date, 10% are overdue
        // by 1 to 400 days, 5% fall due within a month from today, and the remaining 83% later.
        // The later dates start one month from today and spread over interval * 30 - 30 days, so a
        // 6-month interval adds 0 to 149 days. The max keeps the argument of below() positive for
        // an interval of one month.
        const double status = draw.unit();
        if (status < 0.02)
            next = QDate();
        else if (status < 0.12)
            next = today.addDays(-draw.between(1, 400));
        else if (status < 0.17)
            next = today.addDays(draw.below(static_cast<int>(today.daysTo(today.addMonths(1)))));
        else
            next = today.addMonths(1).addDays(draw.below(std::max(1, interval * 30 - 30)));
        // Counting back in months can shorten the day: 2024-08-31 less 6 months is 2024-02-29.
        // Without a next date there is nothing to count from, so the last inspection is put 30 to
        // 700 days ago.
        QDate last = next.isValid() ? next.addMonths(-interval) : today.addDays(-draw.between(30, 700));
        // Keeps the last inspection out of the future should an interval or the spread above be
        // changed.
        if (last > today)
            last = today;

        // From here each assignment fills the next column of appliancesTable(), so the order of
        // these statements matters.
        std::size_t c = 0;
        // Cell has no int alternative; integer columns take std::int64_t, hence the explicit
        // widening.
        row[c++] = std::int64_t{i};
        row[c++] = std::int64_t{applianceId};
        row[c++] = kind.name.toString();
        row[c++] = kind.types[static_cast<std::size_t>(variant)].toString();
        row[c++] = kind.makers[static_cast<std::size_t>(variant)].toString();
        // The tag has 24 characters, 4 fixed and 20 drawn. The chance is drawn first, so a NULL
        // takes one value from the stream and a tag takes 21.
        row[c++] = draw.chance(0.6) ? Cell(u"E200"_s + hexDigits(draw, 20)) : Cell();
        row[c++] = draw.chance(0.8) ? Cell(u"859"_s + digits(draw, 10)) : Cell();
        // The number is padded to four digits: 42 in 2015 becomes INV-2015/0042.
        row[c++] = u"INV-%1/%2"_s.arg(QString::number(draw.between(2008, today.year())),
                                      QString::number(draw.between(1, 9999)).rightJustified(4, u'0'));
        row[c++] = draw.chance(0.9) ? Cell(hexDigits(draw, 2) + digits(draw, 8)) : Cell();
        row[c++] = site.name.toString();
        row[c++] = room;
        row[c++] = site.responsible[static_cast<std::size_t>(draw.below(2))].toString();
        row[c++] = draw.chance(0.03) ? Cell() : Cell(std::int64_t{draw.between(1998, today.year())});
        row[c++] = kind.protectionClass.toString();
        row[c++] = std::int64_t{interval};
        row[c++] = date(last);
        // An invalid date stands for no next inspection and has to become NULL before it reaches
        // the date conversion.
        row[c++] = next.isValid() ? date(next) : Cell();
        row[c++] = draw.pick(kInspectors).toString();
        // Hundredths are drawn as integers and then divided: a failing row gets 0.05 to 0.95, a
        // passing one 20.00 to 550.00, so the ranges never overlap.
        const double insulation = fails ? draw.between(5, 95) / 100.0 : draw.between(2000, 55000) / 100.0;
        row[c++] = insulation;
        // Of the failing rows about half get a high reading, 1.20 to 4.00; the rest get 0.05 to
        // 0.30 like passing ones. Since && stops early, a passing row does not spend a draw on the
        // chance.
        if (kind.protectionClass == u"I")
            row[c++] = (fails && draw.chance(0.5) ? draw.between(120, 400) : draw.between(5, 30)) / 100.0;
        else
            row[c++] = Cell();
        row[c++] = !fails;
        // Drawn in cents, then multiplied by 100 for ten-thousandths: a low limit of 60 euros is
        // 6000 cents or 600000 units. Prices therefore never have a fraction of a cent.
        row[c++] = Currency{
            static_cast<std::int64_t>(draw.between(kind.priceLow * 100, kind.priceHigh * 100)) * 100};

        QString note;
        // Drawn for failing rows too, although they do not use it.
        const double noteKind = draw.unit();
        if (fails) {
            note = draw.pick(kFailures).toString();
            if (draw.chance(0.5))
                note += u"\r\nOznámené: "_s + site.responsible[0].toString();
        } else if (noteKind < 0.50) {
            // Half of the passing rows end up here, and their empty note is stored as NULL below.
            note.clear();
        } else if (noteKind < 0.80) {
            note = draw.pick(kNotes).toString();
        } else if (noteKind < 0.998) {
            // The two notes are drawn independently, so the same text can appear twice.
            note = draw.pick(kNotes).toString() + u"\r\n"_s + draw.pick(kNotes).toString();
        } else {
            // Now and then the whole measurement log went into the note.
            for (int line = 1; line <= 60; ++line) {
                // A line has at least 66 characters, so 60 of them come to about 4,000, or 8,000
                // bytes at two bytes each, more than a 4096-byte page. The readings stay within
                // the ranges of a passing row.
                note += u"Meranie %1: Riso = %2 MΩ, Rpe = %3 Ω, Iunik < 0,5 mA | vyhovuje\r\n"_s.arg(
                    QString::number(line), QString::number(draw.between(20, 500)),
                    QString::number(draw.between(5, 30) / 100.0, 'f', 2));
            }
        }
        row[c++] = note.isEmpty() ? Cell() : Cell(note);
        writer.addRow(row);
    }
    writer.endTable();

    TableLayout settingsLayout = settingsTable();
    settingsLayout.unicodeCompression = compressed;
    writer.beginTable(settingsLayout);
    const std::vector<std::pair<QString, QString>> settings{
        {u"DatumExportuDB"_s, today.toString(u"dd.MM.yyyy"_s) + u' ' + exportTime.toString(u"HH:mm"_s)},
        {u"Firma"_s, u"Drevovýroba Tatranská, s.r.o."_s},
        {u"Nazev"_s, u"ELEKTRO REVÍZIE – Ing. Marek Kováč"_s},
        {u"Ulice"_s, u"Štúrova 1842/17"_s},
        {u"Mesto"_s, u"Žilina"_s},
        {u"PSC"_s, u"010 01"_s},
        {u"Stat"_s, u"Slovenská republika"_s},
        {u"IC"_s, u"47251336"_s},
        {u"DIC"_s, u"1082645519"_s},
        {u"Tel"_s, u"+421 41 562 31 40"_s},
        {u"Fax"_s, u"+421 41 562 31 41"_s},
        {u"Email"_s, u"revizie@elektro-kovac.example"_s},
        {u"WWW"_s, u"www.elektro-kovac.example"_s},
        {u"Osoba"_s, u"Ing. Marek Kováč"_s},
        {u"Rezerva1"_s, u"0427/12/2019/E-E2"_s},
        {u"VerzeExportu"_s, u"2.14"_s},
    };
    for (const auto& [key, value] : settings) {
        // Key first, then value, as in settingsTable(); both become the QString alternative.
        const Cell cells[] = {key, value};
        writer.addRow(cells);
    }
    writer.endTable();
    writer.finish();
}
