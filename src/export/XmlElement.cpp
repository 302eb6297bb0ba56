/*
 * Keeps attributes in the order they were first set and tests names against the XML 1.0 rules.
 * isValidName() joins UTF-16 units into code points, then applies isNameStartChar() to the first
 * and isNameChar() to the rest. setAttribute() accepts any name, so XmlWriter::check() tests them
 * before writing.
 */
#include "XmlElement.h"

namespace {

bool isNameStartChar(char32_t c)
{
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || c == U'_' || c == U':' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    return isNameStartChar(c) || c == U'-' || c == U'.' || (c >= U'0' && c <= U'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

} // namespace

void XmlElement::setAttribute(const QString& name, const QString& value)
{
    for (Attribute& attribute : m_attributes) {
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    }
    m_attributes.emplace_back(name, value);
}

bool XmlElement::isValidName(const QString& name)
{
    if (name.isEmpty())
        return false;
    bool first = true;
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = name.at(i).unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= n || !name.at(i + 1).isLowSurrogate())
                return false;
            // Both halves are consumed, so D800 DC00 is tested once, as U+10000; an unpaired half
            // makes the name invalid.
            c = QChar::surrogateToUcs4(char16_t(c), name.at(++i).unicode());
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
        // Digits, '-' and '.' may follow but not begin: "a-1" passes, "1a" fails.
        if (first ? !isNameStartChar(c) : !isNameChar(c))
            return false;
        first = false;
    }
    return true;
}
