/*
 * Moves the skin's two split tables between memory and an XML file. Reading overlays the splits
 * found in the file on working copies of the tables and copies these back as the last step, so
 * each early return leaves the skin as it was. Writing builds the document in memory, prints it to
 * text and hands that text over for replacement of the file. Both directions number the splits
 * from 1 and share the section names, so a change to the layout has to be made on both sides.
 */
#include "XMLSplitInfo.h"

#include "CMosaiqSkin.h"
#include "FileReplace.h"

#include <QtDebug>

#include <tinyxml2.h>

using namespace tinyxml2;

namespace {

const char* const SECTION_NORMAL = "NormalSplit";
const char* const SECTION_CUSTOM = "CustoSplit";

// Reads one integer attribute: READ_OK, or why it cannot be used.
int ReadNumber(const XMLElement* element, const char* name, int& value)
{
    switch (element->QueryIntAttribute(name, &value)) {
    case XML_SUCCESS:
        return XMLSplitInfo::READ_OK;
    case XML_NO_ATTRIBUTE:
        return XMLSplitInfo::READ_MISSING_ATTRIBUTE;
    // What remains is an attribute that is present but whose text does not parse as an integer.
    default:
        return XMLSplitInfo::READ_INVALID_VALUE;
    }
}

// Reads the attributes `names` in order into `values`; the first failure is returned.
int ReadNumbers(const XMLElement* element, std::initializer_list<const char*> names, int* values)
{
    // `values` needs room for one number per name. After a failure the later entries keep what the
    // caller put there.
    for (const char* name : names) {
        const int result = ReadNumber(element, name, *values++);
        if (result != XMLSplitInfo::READ_OK)
            return result;
    }
    return XMLSplitInfo::READ_OK;
}

// A split that the grid, the lattice and the editor can all hold: 1 to 8 rows and columns,
// one cell per window, every cell inside the grid.
bool IsUsableSplit(const Split_Info_t& split)
{
    if (split.row < 1 || split.row > SPLIT_MAX_LINES || split.col < 1 || split.col > SPLIT_MAX_LINES)
        return false;
    // The count comes from an attribute and the list from the cells actually read, so a split that
    // says 4 but lists 3 cells is refused.
    if (split.count < 1 || split.count != split.wnds.size())
        return false;
    for (const Split_Wnd_t& cell : split.wnds) {
        // Edges are grid lines, not cell indexes, so x2 may equal the row count: in a 2 x 2 split
        // the bottom right cell is 1, 1, 2, 2. Requiring x1 < x2 and y1 < y2 rules out cells
        // without area.
        if (cell.x1 < 0 || cell.x1 >= cell.x2 || cell.x2 > split.row || cell.y1 < 0 || cell.y1 >= cell.y2 ||
            cell.y2 > split.col)
            return false;
    }
    return true;
}

// Reads the "Split" children of a section into `table`, each placed by its "NID".
int ReadSection(const XMLElement* section, Split_Info_t* table)
{
    for (const XMLElement* element = section->FirstChildElement("Split"); element;
         element = element->NextSiblingElement("Split")) {
        int header[4] = {0, 0, 0, 0};
        int result = ReadNumbers(element, {"NID", "row", "col", "count"}, header);
        if (result != XMLSplitInfo::READ_OK)
            return result;
        const int nid = header[0];
        Split_Info_t split;
        split.row = header[1];
        split.col = header[2];
        split.count = header[3];
        // Cells are appended in document order, which thereby becomes the window order. The "ID"
        // that WriteSection adds is not consulted.
        for (const XMLElement* wnd = element->FirstChildElement("Wnd"); wnd; wnd = wnd->NextSiblingElement("Wnd")) {
            int corners[4] = {0, 0, 0, 0};
            result = ReadNumbers(wnd, {"x1", "y1", "x2", "y2"}, corners);
            if (result != XMLSplitInfo::READ_OK)
                return result;
            split.wnds.append({corners[0], corners[1], corners[2], corners[3]});
        }
        // The range check has to come before the table is indexed: NID 1 to 10 go to entries 0 to
        // 9. When a NID occurs twice, the later split replaces the earlier one.
        if (nid < 1 || nid > SPLIT_TABLE_SIZE || !IsUsableSplit(split))
            return XMLSplitInfo::READ_INVALID_VALUE;
        table[nid - 1] = split;
    }
    return XMLSplitInfo::READ_OK;
}

void WriteSection(XMLDocument& document, XMLElement* root, const char* name, const Split_Info_t* table)
{
    // The document creates and owns the elements, so nothing is deleted here; InsertEndChild gives
    // each its place in the tree.
    XMLElement* section = document.NewElement(name);
    section->SetAttribute("count", SPLIT_TABLE_SIZE);
    root->InsertEndChild(section);
    for (int index = 0; index < SPLIT_TABLE_SIZE; ++index) {
        const Split_Info_t& split = table[index];
        XMLElement* element = document.NewElement("Split");
        element->SetAttribute("NID", index + 1);
        element->SetAttribute("row", split.row);
        element->SetAttribute("col", split.col);
        element->SetAttribute("count", split.count);
        section->InsertEndChild(element);
        // The second bound keeps the loop inside the list should count ever exceed it.
        for (int i = 0; i < split.count && i < split.wnds.size(); ++i) {
            const Split_Wnd_t& cell = split.wnds.at(i);
            XMLElement* wnd = document.NewElement("Wnd");
            wnd->SetAttribute("ID", i);
            wnd->SetAttribute("x1", cell.x1);
            wnd->SetAttribute("y1", cell.y1);
            wnd->SetAttribute("x2", cell.x2);
            wnd->SetAttribute("y2", cell.y2);
            element->InsertEndChild(wnd);
        }
    }
}

} // namespace

int XMLSplitInfo::ReadSplitInfo()
{
    CMosaiqSkin* skin = CMosaiqSkin::GetInstance();
    if (skin->m_strOrgPath.isEmpty())
        return READ_NO_FILE;

    XMLDocument document;
    if (document.LoadFile(skin->m_strSplitInfoPath.toUtf8().constData()) != XML_SUCCESS)
        return READ_NO_FILE;
    const XMLElement* root = document.FirstChildElement("SplitInfo");
    if (!root)
        return READ_NO_ROOT;

    // Splits whose NID does not occur keep what they held.
    Split_Info_t normal[SPLIT_TABLE_SIZE];
    Split_Info_t custom[SPLIT_TABLE_SIZE];
    std::copy(std::begin(skin->m_normalSplits), std::end(skin->m_normalSplits), normal);
    std::copy(std::begin(skin->m_customSplits), std::end(skin->m_customSplits), custom);

    const XMLElement* normalSection = root->FirstChildElement(SECTION_NORMAL);
    if (!normalSection)
        return READ_NO_FILE;
    int result = ReadSection(normalSection, normal);
    if (result != READ_OK)
        return result;
    // An empty section passes, since ReadSection then has nothing to refuse, but an absent one
    // fails the whole read even though the normal splits were already accepted.
    const XMLElement* customSection = root->FirstChildElement(SECTION_CUSTOM);
    if (!customSection)
        return READ_NO_FILE;
    result = ReadSection(customSection, custom);
    if (result != READ_OK)
        return result;

    // Both sections have passed by now, and nothing after this point can fail, so the two tables
    // change together.
    std::copy(std::begin(normal), std::end(normal), skin->m_normalSplits);
    std::copy(std::begin(custom), std::end(custom), skin->m_customSplits);
    return READ_OK;
}

bool XMLSplitInfo::WriteSplitInfo()
{
    const CMosaiqSkin* skin = CMosaiqSkin::GetInstance();
    if (skin->m_strOrgPath.isEmpty())
        return true;

    XMLDocument document;
    document.InsertEndChild(document.NewDeclaration("xml version=\"1.0\" encoding=\"utf-8\""));
    XMLElement* root = document.NewElement("SplitInfo");
    document.InsertEndChild(root);
    WriteSection(document, root, SECTION_NORMAL, skin->m_normalSplits);
    WriteSection(document, root, SECTION_CUSTOM, skin->m_customSplits);

    // Written aside and renamed into place, so a failed write never leaves a cut file behind.
    XMLPrinter printer;
    document.Print(&printer);
    // CStrSize counts the terminating zero, which must not reach the file, hence the minus one.
    // fromRawData does not copy the text, so the printer has to outlive this call.
    const FileReplaceError error =
        ReplaceFileContents(skin->m_strSplitInfoPath, QByteArray::fromRawData(printer.CStr(), printer.CStrSize() - 1));
    if (!error.isEmpty())
        qWarning("The splits cannot be saved to %s (%s); the file keeps the splits before",
                 qPrintable(skin->m_strSplitInfoPath), qPrintable(error));
    return error.isEmpty();
}
