/*
 * Carries out the page's buttons and the picture menu. Adding and removing change the document in
 * memory and the list beside it; the file is written only on save, and going back drops unsaved
 * edits by reading it again. When a picture is removed, the view's map goes first, then the
 * element, then the list entry that points to it.
 */
#include "CEMapEditPage.h"

#include "CEditMapSources.h"
#include "CGlobalContext.h"
#include "CHintDialog.h"
#include "CInitLanguage.h"
#include "CListWidgetWithDrag.h"
#include "CMapDocument.h"
#include "CMapScene.h"
#include "CMapView.h"
#include "CMyListWidgetItem.h"
#include "FixedText.h"
#include "InformationBox.h"
#include "MapFile.h"
#include "NotifyMessages.h"

#include <QCursor>
#include <QDateTime>
#include <QMenu>

#include <tinyxml2.h>

void CEMapEditPage::on_newMapSource_clicked()
{
    CEditMapSources dialog(nullptr);
    if (dialog.exec() != QDialog::Accepted)
        return;
    tinyxml2::XMLElement* image = m_document->Document().NewElement("IMG");
    // Incremented before use: after 41 the new picture gets 42, which the global id element, if
    // there is one, then records.
    m_nextPictureId += 1;
    image->SetAttribute("id", m_nextPictureId);
    // SetAttribute copies the text, so the temporary byte arrays may die at the end of each line.
    image->SetAttribute("name", dialog.name().toUtf8().constData());
    image->SetAttribute("image", dialog.path().toUtf8().constData());
    image->SetAttribute("desc", dialog.description().toUtf8().constData());
    image->SetAttribute("parentid", 0);
    m_imgInfo->InsertEndChild(image);
    if (m_globalId)
        m_globalId->SetAttribute("id", m_nextPictureId);
    // A picture that does not load stays in the document without an entry.
    AddPictureEntry(image);
}

void CEMapEditPage::on_saveBtn_clicked()
{
    if (!m_document)
        return;
    if (!m_document->Save()) {
        // Nothing was written: the viewer keeps what it shows and nothing is logged.
        ShowInformation(TranslateKey(QStringLiteral("Emap.save emap failed!")));
        return;
    }
    // The viewer reads the file again within this call, so it must come after the save.
    emit sig_updateMap();
    auto* hint = new CHintDialog(this);
    hint->SetHint(TranslateKey(QStringLiteral("Emap.save emap sucessfully!")), CHintDialog::PLAIN_HINT);
    hint->ShowHint();
    PushEditLog();
}

void CEMapEditPage::PushEditLog()
{
    Inner_Msg_t message{};
    message.nMsgId = MSG_NOTIFY_LOG;
    message.nMsgType = INNER_MSG_NOTIFY;
    WriteMsg(OperationLogMsg{kOperationLogKind, static_cast<int32_t>(QDateTime::currentSecsSinceEpoch())}, message);
    CopyFixedText(message.szText1, TranslateKey(QStringLiteral("Emap.Edit emap configure!")).toUtf8().constData());
    CGlobalContext::GetInstance()->PushGuiMsg(message);
}

// Acts on the shown map alone; the picture list stays.
void CEMapEditPage::on_clearBtn_clicked()
{
    if (m_view && m_view->currentScene())
        m_view->currentScene()->removeAll();
}

void CEMapEditPage::on_backBtn_clicked()
{
    if (!m_view || !m_view->currentScene())
        return;
    // Read before the view goes, to reopen the same map from the fresh document.
    const int shownId = m_view->currentScene()->mapId();
    // The view's maps point into the document: both go together.
    delete m_view;
    // Load makes a view only when this is null.
    m_view = nullptr;
    Load();
    if (m_view)
        m_view->showScene(shownId);
}

void CEMapEditPage::on_cancelBtn_clicked() {}

void CEMapEditPage::listItemRclicked(CMyListWidgetItem* item)
{
    if (!item)
        return;
    QMenu menu(m_mapSourceList);
    menu.addAction(TranslateKey(QStringLiteral("Emap.remove it")), this, &CEMapEditPage::removeMapSource);
    menu.exec(QCursor::pos());
}

// Acts on the list's current entry. The id counter is not lowered, so a hot point still naming the
// removed picture does not lead to one added afterwards.
void CEMapEditPage::removeMapSource()
{
    auto* entry = dynamic_cast<CMyListWidgetItem*>(m_mapSourceList->currentItem());
    if (!entry)
        return;
    tinyxml2::XMLElement* image = entry->image();
    if (image) {
        if (m_view && image->Attribute("id"))
            m_view->removeScene(MapAttributeInt(image, "id"));
        // DeleteChild unlinks and frees a linked element; DeleteNode serves one without a parent.
        if (tinyxml2::XMLNode* parent = image->Parent())
            parent->DeleteChild(image);
        else
            m_document->Document().DeleteNode(image);
    }
    // Deleting a list item also takes it out of its list.
    delete entry;
}
