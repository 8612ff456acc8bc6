/*
 * Adds padded rows to combo boxes and, by recursion through the child lists of the data center's
 * records, a whole organisation tree.
 */
#include "DeviceCombos.h"

#include "CDataCenter.h"
#include "FixedText.h"

#include <QComboBox>
#include <QIcon>
#include <QPixmap>

void AddComboItem(QComboBox* combo, const QString& text, const QVariant& data)
{
    static const QIcon spacer = [] {
        QPixmap pixmap(1, 24);
        pixmap.fill(Qt::transparent);
        return QIcon(pixmap);
    }();
    combo->addItem(spacer, text, data);
}

void FillOrgCombo(int orgId, QComboBox* combo, bool clearFirst)
{
    if (clearFirst)
        combo->clear();
    ORGINFO org;
    if (CDataCenter::GetInstance()->GetOrg(orgId, &org) != 0)
        return;
    AddComboItem(combo, QString::fromUtf8(FixedText(org.OrgName)), qint64(org.ID));
    for (int child : org.Children) {
        // An organisation that lists itself as a child would otherwise recurse without end.
        // clearFirst is false below the top so that children add to the rows already there.
        if (child != orgId)
            FillOrgCombo(child, combo, false);
    }
}
