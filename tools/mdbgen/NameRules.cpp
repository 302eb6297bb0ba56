/*
 * Checks names against Access's rules and folds their case for comparison. The first broken rule
 * decides the message, and the empty test comes first because front() needs a character.
 */
#include "NameRules.h"

using namespace Qt::StringLiterals;

namespace namerules {

QString problem(const QString& name)
{
    if (name.isEmpty())
        return u"the name is empty"_s;
    if (name.size() > 64)
        return u"the name is longer than 64 characters"_s;
    if (name.front() == u' ')
        return u"the name starts with a space"_s;
    for (const QChar c : name) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c.unicode() == 0xFEFF)
            return u"the name contains a control character"_s;
        if (c == u'.' || c == u'!' || c == u'`' || c == u'[' || c == u']')
            return u"the name contains the character \"%1\", which Access does not allow in names"_s.arg(c);
    }
    return {};
}

QString key(const QString& name)
{
    // Case folding makes "Nazev" and "NAZEV" the same key.
    return name.toCaseFolded();
}

} // namespace namerules
