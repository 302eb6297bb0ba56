/*
 * Gives Slovak messages for errno values, from one table shared by both directions.
 * TextChybySystemu starts from the number; SlovenskyTextChyby starts from a text and first finds
 * its number by comparing it with what strerror() says for each.
 */
#include "ChybaSystemu.h"

#include <cerrno>
#include <cstring>

namespace {

// An empty result means the table has no wording for the number; both callers test for it and fall
// back to the numbered message.
QString znameSlovenske(int cislo)
{
    // The wording of Qt's Slovak translation where Qt has the same reason, so that a message
    // reads the same whichever of the two gave it.
    switch (cislo) {
    case ENOENT:
        return QStringLiteral("Neexistuje taký súbor alebo priečinok");
    case EACCES:
        return QStringLiteral("Prístup zamietnutý");
    case EPERM:
        return QStringLiteral("Operácia nie je povolená");
    case EROFS:
        return QStringLiteral("Súborový systém je len na čítanie");
    case ENOSPC:
        return QStringLiteral("Na zariadení už nie je voľné miesto");
    case EDQUOT:
        return QStringLiteral("Prekročená disková kvóta");
    case EISDIR:
        return QStringLiteral("Je to priečinok");
    case ENOTDIR:
        return QStringLiteral("Súčasť cesty nie je priečinok");
    case EEXIST:
        return QStringLiteral("Súbor už existuje");
    case EIO:
        return QStringLiteral("Chyba vstupu/výstupu");
    case EMFILE:
        return QStringLiteral("Príliš veľa otvorených súborov");
    case ENFILE:
        return QStringLiteral("Príliš veľa otvorených súborov v systéme");
    case ENAMETOOLONG:
        return QStringLiteral("Príliš dlhé meno súboru");
    case ELOOP:
        return QStringLiteral("Príliš veľa úrovní symbolických odkazov");
    case EFBIG:
        return QStringLiteral("Súbor je príliš veľký");
    case EBUSY:
        return QStringLiteral("Zariadenie alebo prostriedok je zaneprázdnené");
    case ETXTBSY:
        return QStringLiteral("Súbor sa práve používa");
    case ENOMEM:
        return QStringLiteral("Nedostatok pamäte");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("Také zariadenie neexistuje");
    case ESTALE:
        return QStringLiteral("Súbor na sieťovom disku už nie je dostupný");
    case EPIPE:
        return QStringLiteral("Prerušené spojenie (rúra)");
    case EINVAL:
        return QStringLiteral("Neplatný argument");
    default:
        return {};
    }
}

// errno values run from 1 to about 133 on Linux.
constexpr int NejvyssiCislo = 150;

} // namespace

QString TextChybySystemu(int cislo)
{
    const QString text = znameSlovenske(cislo);
    if (!text.isEmpty())
        return text;
    // ECHILD, 10 on Linux, is not in the table and gives "Systémová chyba č. 10 (No child
    // processes)" where the C library speaks English.
    return QStringLiteral("Systémová chyba č. %1 (%2)")
        .arg(cislo)
        .arg(QString::fromLocal8Bit(std::strerror(cislo)));
}

QString SlovenskyTextChyby(const QString& text)
{
    // The comparison is exact and uses the language strerror() speaks at the time of the call.
    // With English texts, "No such file or directory" matches at 2 (ENOENT) and becomes
    // "Neexistuje taký súbor alebo priečinok". The lowest matching number wins.
    for (int cislo = 1; cislo <= NejvyssiCislo; ++cislo) {
        if (text != QString::fromLocal8Bit(std::strerror(cislo)))
            continue;
        const QString slovensky = znameSlovenske(cislo);
        return slovensky.isEmpty() ? TextChybySystemu(cislo) : slovensky;
    }
    return text;
}
