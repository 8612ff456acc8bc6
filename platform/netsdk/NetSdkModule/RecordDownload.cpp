/*
 * Writes recordings arriving on a connection of their own into a local file and reports progress.
 * Open creates the file and sets the callback before it connects, so the first event finds both
 * ready. After that the reader thread owns the file through OnEvent, until Close has shut the
 * connection. A null m_file marks the writing as over, and later pieces and end events are then
 * ignored.
 */
#include "RecordDownload.h"

#include "DeviceSession.h"
#include "HandleTable.h"
#include "NetSdkContext.h"

std::shared_ptr<RecordDownload> RecordDownload::Open(DeviceSession& session, const SimFields& request,
                                                     const std::string& path, NetSdkPlayPosCallback progress,
                                                     void* user)
{
    std::shared_ptr<RecordDownload> download(new RecordDownload(NextStandInHandle()));
    download->m_file = std::fopen(path.c_str(), "wb");
    if (!download->m_file) {
        SetLastNetSdkError(NETSDK_ERR_DEVICE);
        return nullptr;
    }
    download->m_progress.Set(progress, user);
    RecordDownload* raw = download.get();
    int error = NETSDK_ERR_NONE;
    download->m_link = session.OpenCompanion(
        NY_SIM_DOWNLOAD_OPEN, request, [raw](const SimMessage& message) { raw->OnEvent(message); }, &error);
    // Returning here destroys the download, whose destructor closes the file already created; this
    // is why Close has to cope with a null m_link.
    if (!download->m_link) {
        SetLastNetSdkError(error);
        return nullptr;
    }
    return download;
}

RecordDownload::RecordDownload(int handle)
    : m_handle(handle)
{
}

RecordDownload::~RecordDownload()
{
    Close();
}

void RecordDownload::Close()
{
    m_progress.Set(nullptr, nullptr);
    if (m_link)
        m_link->Close(); // waits for the reader: the file is ours alone afterwards
    CloseFile();
}

void RecordDownload::CloseFile()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void RecordDownload::OnEvent(const SimMessage& message)
{
    // The total comes as an event before the first piece, so only the reader thread touches it.
    if (message.command == NY_SIM_DOWNLOAD_TOTAL) {
        m_total = SimFields::Parse(message.body).Number("total");
    } else if (message.command == NY_SIM_DOWNLOAD_DATA && m_file) {
        if (std::fwrite(message.body.data(), 1, message.body.size(), m_file) != message.body.size()) {
            CloseFile(); // a full disk: what was written stays, the rest is lost
            return;
        }
        m_written += static_cast<long long>(message.body.size());
        m_progress.Call(m_handle, static_cast<int>(m_total), static_cast<int>(m_written));
    } else if (message.command == NY_SIM_DOWNLOAD_END && m_file) {
        // Closing first flushes the buffered bytes, so the client can open the complete file from
        // within the -1 callback.
        CloseFile();
        m_progress.Call(m_handle, static_cast<int>(m_total), -1);
    }
}
