#include "Tisk.h"

#include "DataSet.h"
#include "Dialogy.h"
#include "EDLLLoadError.h"
#include "TiskovyModul.h"
#include "Tp07.h"
#include "Tp07DataSetAdapter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <optional>

namespace {

/// A text as the module takes it: UTF-8, kept alive for the call; empty is null.
class ModuleText
{
public:
    explicit ModuleText(const QString& text) : m_bytes(text.toUtf8()) {}
    const char* get() const { return m_bytes.isEmpty() ? nullptr : m_bytes.constData(); }

private:
    QByteArray m_bytes;
};

QString upozorneni()
{
    return QStringLiteral("Upozornenie");
}

QString chybiProcedura()
{
    return QStringLiteral("Knižnica neobsahuje požadovanú procedúru!");
}

bool modulExistuje(const QString& cestaAplikace)
{
    if (QFileInfo(cestaAplikace + QLatin1String(ModulSestav)).isFile())
        return true;
    ZobrazVarovani(upozorneni(), QStringLiteral("Nebol nájdený modul tlače."));
    return false;
}

bool predlohaExistuje(const QString& templatePath, const QString& text)
{
    if (QFileInfo(templatePath).isFile())
        return true;
    ZobrazInfo(upozorneni(), text + u'"' + templatePath + u'"' + u'.');
    return false;
}

void* aplikace()
{
    return QCoreApplication::instance();
}

} // namespace

QString VerzeTiskovehoModulu(const QString& cestaAplikace)
{
    if (!modulExistuje(cestaAplikace))
        return QString();
    TiskovyModul modul(cestaAplikace + QLatin1String(ModulSestav));
    if (!modul.isLoaded()) {
        ZobrazInfo(QStringLiteral("Nelze načíst DLL!"));
        return QString();
    }
    const auto oznaceni = modul.entry<Tp07OznaceniVerzeDLL>("OznaceniVerzeDLL");
    if (!oznaceni) {
        ZobrazInfo(chybiProcedura());
        return QString();
    }
    // Decoded into a QString of our own before the module and its text are unloaded.
    const char* text = oznaceni();
    return text ? QString::fromUtf8(text) : QString();
}

namespace {

/// Loads the module and calls the report's entry point (`call(entry, path, caption, parameters,
/// data)`) over the data set. Where `otevri` opens the data set first, the module is loaded
/// meanwhile and readies the report (opening its preview where it can), if it and the template are
/// there; what is missing is told after the opening, as without it.
template <typename Entry, typename Call>
void spustSestavu(const QString& cestaAplikace, const QString& templatePath, const QString& chybiPredloha,
                  const char* nazevVstupu, const QString& title, const QString& parameters, DataSet& dataSet,
                  const OtevreniDat& otevri, const Call& call)
{
    const QString cestaModulu = cestaAplikace + QLatin1String(ModulSestav);
    const ModuleText path(templatePath), caption(title), values(parameters);
    std::optional<TiskovyModul> modul;
    if (otevri) {
        otevri([&] {
            if (!QFileInfo(cestaModulu).isFile() || !QFileInfo(templatePath).isFile())
                return;
            modul.emplace(cestaModulu);
            // The preview opens while the records are sorted, where the module can open it then.
            if (const auto nahled = modul->entry<Tp07PripravNahled>("PripravNahled"))
                nahled(path.get(), caption.get(), values.get());
            else if (const auto priprav = modul->entry<Tp07PripravSestavu>("PripravSestavu"))
                priprav(path.get(), values.get());
        });
    }
    if (!modulExistuje(cestaAplikace))
        return;
    if (!predlohaExistuje(templatePath, chybiPredloha))
        return;
    if (!modul)
        modul.emplace(cestaModulu);
    if (!modul->isLoaded())
        throw EDLLLoadError(QStringLiteral("Nie je možné načítať DLL!"));
    const auto sestava = modul->entry<Entry>(nazevVstupu);
    if (!sestava) {
        ZobrazInfo(chybiProcedura());
        return;
    }
    Tp07DataSetAdapter data(dataSet);
    call(sestava, path.get(), caption.get(), values.get(), &data);
}

} // namespace

void SpustSestavuStandard(const QString& cestaAplikace, const QString& templatePath, const QString& title,
                          const QString& parameters, DataSet& dataSet, const OtevreniDat& otevri)
{
    spustSestavu<Tp07SestavaStandard>(
        cestaAplikace, templatePath,
        QStringLiteral("Zostavu nie je možné spustiť, nebol nájdený súbor predlohy "), "SestavaStandard",
        title, parameters, dataSet, otevri,
        [&](Tp07SestavaStandard sestava, const char* path, const char* caption, const char* values,
            Tp07DataSet* data) { sestava(aplikace(), path, caption, values, 1, data); });
}

void SpustSestavuRozsirenou(const QString& cestaAplikace, const QString& templatePath, const QString& title,
                            const QString& parameters, std::int32_t variant, DataSet& dataSet,
                            const OtevreniDat& otevri)
{
    spustSestavu<Tp07SestavaRozsirena>(
        cestaAplikace, templatePath, QStringLiteral("Sestavu nelze spustit, nebyl nalezen soubor předlohy "),
        "SestavaRozsirena", title, parameters, dataSet, otevri,
        [&](Tp07SestavaRozsirena sestava, const char* path, const char* caption, const char* values,
            Tp07DataSet* data) { sestava(aplikace(), path, caption, values, variant, 1, data); });
}

void Hledat(const QString& cestaAplikace, DataSet& dataSet)
{
    TiskovyModul modul(cestaAplikace + QLatin1String(ModulHledani));
    if (!modul.isLoaded())
        throw EDLLLoadError(QStringLiteral("Nemôže načítať DLL!"));
    const auto hledat = modul.entry<Tp07Hledat>("Hledat");
    if (!hledat) {
        ZobrazInfo(chybiProcedura());
        return;
    }
    Tp07DataSetAdapter data(dataSet);
    hledat(aplikace(), &data);
}
