/*
 * Reads the recording plan into a list of days, each with its list of periods, and writes it back
 * as Week and Period elements under a BackupManager root. Load fills the lists and sets the path
 * that Save writes to, so Save returns kNoPath until a Load has been given a path. In between, the
 * days are changed through the pointers that AddWeek and GetWeek return. The list owns those days,
 * so ClearWeeks or another Load leaves such pointers dangling.
 */
#include "CXmlBackupPeriodTimeManager.h"

#include "XmlFile.h"
#include "XmlValues.h"

#include <tinyxml2.h>

int CXmlBackupPeriodTimeManager::Load(const QString& path)
{
    if (path.isEmpty())
        return kNoPath;
    // An empty path has already returned, with the earlier days and path untouched. From here on a
    // failed load leaves no days.
    ClearWeeks();
    m_strPath = path;

    tinyxml2::XMLDocument document;
    if (!ReadXmlFile(document, path))
        return kFileError;
    const tinyxml2::XMLElement* root = document.FirstChildElement("BackupManager");
    if (!root)
        return kNoRoot;
    const tinyxml2::XMLElement* weeks = root->FirstChildElement("Weeks");
    // A file without Weeks loads as an empty plan and returns 0; Save likewise leaves Weeks out
    // when there are no days.
    for (const tinyxml2::XMLElement* week = weeks ? weeks->FirstChildElement("Week") : nullptr; week;
         week = week->NextSiblingElement("Week")) {
        // Days are not merged: two Week elements with one number become two entries, of which
        // GetWeek finds the first.
        CXmlBackupWeek* day = AddWeek(ParseXmlDecimal(week->Attribute("WeekNo")));
        int index = 0;
        for (const tinyxml2::XMLElement* period = week->FirstChildElement("Period"); period;
             period = period->NextSiblingElement("Period")) {
            day->AddPeriod(index++, ParseXmlDecimal(period->Attribute("Status")),
                           ParseXmlDecimal(period->Attribute("StartTime")),
                           ParseXmlDecimal(period->Attribute("EndTime")), ParseXmlDecimal(period->Attribute("type")));
        }
    }
    return 0;
}

int CXmlBackupPeriodTimeManager::Save() const
{
    if (m_strPath.isEmpty())
        return kNoPath;
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = StartXmlDocument(document, "BackupManager");
    if (!m_weeks.IsEmpty()) {
        tinyxml2::XMLElement* weeks = root->InsertNewChildElement("Weeks");
        for (const auto& week : m_weeks) {
            tinyxml2::XMLElement* day = weeks->InsertNewChildElement("Week");
            day->SetAttribute("WeekNo", week->WeekNo);
            // The index is not written, so the list order decides it: periods numbered 0 and 2
            // come back from the next Load as 0 and 1.
            for (const auto& period : week->Periods()) {
                tinyxml2::XMLElement* element = day->InsertNewChildElement("Period");
                element->SetAttribute("Status", period->Status);
                element->SetAttribute("StartTime", period->StartTime);
                element->SetAttribute("EndTime", period->EndTime);
                element->SetAttribute("type", period->type);
            }
        }
    }
    return WriteXmlFile(document, m_strPath) ? 0 : kFileError;
}

CXmlBackupWeek* CXmlBackupPeriodTimeManager::AddWeek(int weekNo)
{
    return m_weeks.Append(std::make_unique<CXmlBackupWeek>(weekNo));
}

CXmlBackupWeek* CXmlBackupPeriodTimeManager::GetWeek(int weekNo) const
{
    return m_weeks.Find([weekNo](const CXmlBackupWeek& week) { return week.WeekNo == weekNo; });
}
