#pragma once

#include "CGlobalContext.h"
#include "FixtureTree.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

#include <tinyxml2.h>

// A throw-away organisation folder with the context pointed at it, for the stores that keep
// their files there (users, roles, views, the record plan).
class AccountFileFixture
{
public:
    AccountFileFixture()
    {
        m_tree.WriteConfig("[System]\nLanguage=English\n");
        CGlobalContext::CreateInstance(m_tree.ProgramFolder());
    }
    ~AccountFileFixture() { CGlobalContext::ReleaseInstance(); }

    QString Path(const QString& name) const { return m_tree.OrgFolder() + QLatin1Char('/') + name; }
    void Write(const QString& name, const QByteArray& content) const
    {
        m_tree.WriteFile(QStringLiteral("Organization/") + name, content);
    }
    QByteArray Read(const QString& name) const { return m_tree.ReadFile(QStringLiteral("Organization/") + name); }
    bool Exists(const QString& name) const { return QFile::exists(Path(name)); }
    // The files set aside as "<name>.corrupt-<time>".
    QStringList KeptAside(const QString& name) const
    {
        return QDir(m_tree.OrgFolder()).entryList({name + QStringLiteral(".corrupt-*")}, QDir::Files);
    }

private:
    FixtureTree m_tree;
};

// A written file parsed back, to look at elements and attributes.
class WrittenXml
{
public:
    explicit WrittenXml(const QByteArray& text)
    {
        m_document.Parse(text.constData(), static_cast<size_t>(text.size()));
    }

    const tinyxml2::XMLElement* Root() const { return m_document.RootElement(); }
    // The first element of the name in document order, below the root.
    const tinyxml2::XMLElement* First(const char* name) const { return FirstIn(Root(), name); }
    QString Attribute(const char* element, const char* attribute) const
    {
        const tinyxml2::XMLElement* found = First(element);
        return found && found->Attribute(attribute) ? QString::fromUtf8(found->Attribute(attribute)) : QString();
    }
    // The attribute names of an element, in file order.
    static QStringList AttributeNames(const tinyxml2::XMLElement* element)
    {
        QStringList names;
        for (const tinyxml2::XMLAttribute* a = element ? element->FirstAttribute() : nullptr; a; a = a->Next())
            names << QString::fromUtf8(a->Name());
        return names;
    }

private:
    static const tinyxml2::XMLElement* FirstIn(const tinyxml2::XMLElement* parent, const char* name)
    {
        for (const tinyxml2::XMLElement* e = parent ? parent->FirstChildElement() : nullptr; e;
             e = e->NextSiblingElement()) {
            if (qstrcmp(e->Name(), name) == 0)
                return e;
            if (const tinyxml2::XMLElement* inside = FirstIn(e, name))
                return inside;
        }
        return nullptr;
    }

    tinyxml2::XMLDocument m_document;
};

// The warning a store logs when it sets a file aside.
inline void ExpectSetAsideWarning()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot be read .*; kept as .*corrupt-")));
}
