#include "Aplikace.h"
#include "Chranene.h"
#include "JedinaInstance.h"
#include "THlavni.h"

#include <QCommandLineParser>
#include <QUrl>

namespace {

/// The database file named on the command line (the file manager passes it so), or an empty text.
QString zadanaDatabaze(const Aplikace& app)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Prehľad revízií elektrických spotrebičov z databázy Kontrolnik.mdb (len na čítanie)."));
    parser.addHelpOption();
    parser.addPositionalArgument(
        QStringLiteral("databaza"),
        QStringLiteral("Súbor databázy (.mdb); bez neho program otvorí Kontrolnik.mdb vo svojom priečinku."),
        QStringLiteral("[databaza]"));
    parser.process(app);
    const QStringList subory = parser.positionalArguments();
    if (subory.isEmpty())
        return {};
    const QString prvy = subory.first();
    // Some launchers hand over a URL rather than a path.
    const QUrl url(prvy);
    return url.isLocalFile() ? url.toLocalFile() : prvy;
}

} // namespace

int main(int argc, char* argv[])
{
    Aplikace app(argc, argv);
    const QString zadana = zadanaDatabaze(app);
    THlavni hlavni;
    Hlavni = &hlavni;
    if (!zadana.isEmpty())
        hlavni.NastavZadanouDatabazi(zadana);

    // A second start with a file already open brings that window forward instead.
    const HledaniDatabaze::Vysledek databaze = hlavni.NajdiDatabazi();
    if (databaze.stav == HledaniDatabaze::Vysledek::Stav::Nalezena &&
        JedinaInstance::PredejBezicimu(databaze.cesta))
        return 0;
    JedinaInstance instance;
    QObject::connect(&hlavni, &THlavni::databazeOtevrena, &instance, &JedinaInstance::Poslouchej);
    QObject::connect(&instance, &JedinaInstance::vpredPozadovane, &hlavni, &THlavni::PrivedVpred);

    SpustChranene([&] { hlavni.FormCreate(); });
    if (!hlavni.UkonceniPozadovane())
        hlavni.show();
    app.exec();
    return 0;
}
