#pragma once

#include <QString>
#include <utility>
#include <vector>

/// An element of a written XML document as far as it is known before its content: its name and
/// its attributes in the order they were first set.
class XmlElement
{
public:
    using Attribute = std::pair<QString, QString>;

    /// The name must be a valid XML name (isValidName); XmlWriter refuses the element otherwise.
    explicit XmlElement(QString name) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    const std::vector<Attribute>& attributes() const { return m_attributes; }
    /// Sets an attribute; one of the same name (letter case counts) keeps its place and takes
    /// the new value.
    void setAttribute(const QString& name, const QString& value);

    /// True for a name that XML 1.0 allows as an element or attribute name.
    static bool isValidName(const QString& name);

private:
    QString m_name;
    std::vector<Attribute> m_attributes;
};
