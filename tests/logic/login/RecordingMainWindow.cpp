/*
 * Applies device and group operations straight to the data center and notes each one with its
 * arguments, its result and whether it ran on the GUI thread. The store is changed first; Record
 * then appends the call and hands the result back, so the caller gets the same value a test reads
 * later. Building the object installs it as the main window, and destroying it installs null.
 */
#include "RecordingMainWindow.h"

#include "CDataCenter.h"

#include <QCoreApplication>
#include <QThread>

RecordingMainWindow::RecordingMainWindow()
{
    IMainWindowDevices::Install(this);
}

RecordingMainWindow::~RecordingMainWindow()
{
    IMainWindowDevices::Install(nullptr);
}

int RecordingMainWindow::Record(const QString& operation, const DEVICEINFO& device, const ORGINFO& org, int result)
{
    Call call;
    call.operation = operation;
    call.device = device;
    call.org = org;
    call.bOnGuiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
    call.nResult = result;
    m_calls.push_back(call);
    return result;
}

int RecordingMainWindow::AddDevice(DEVICEINFO device)
{
    const int id = CDataCenter::GetInstance()->AddDevice(&device);
    // Only success or failure is passed on: a store id of 12 gives 0, an id of 0 or less gives -1.
    return Record(QStringLiteral("AddDevice"), device, ORGINFO(), id > 0 ? 0 : -1);
}

int RecordingMainWindow::UpdateDevice(DEVICEINFO device)
{
    return Record(QStringLiteral("UpdateDevice"), device, ORGINFO(),
                  CDataCenter::GetInstance()->ModifyDevice(device.ID, &device));
}

int RecordingMainWindow::DelDevice(DEVICEINFO device)
{
    CDataCenter::GetInstance()->DeleteDevice(device.ID);
    return Record(QStringLiteral("DelDevice"), device, ORGINFO(), 0);
}

int RecordingMainWindow::AddGroupOrg(ORGINFO org)
{
    CDataCenter* store = CDataCenter::GetInstance();
    // A name already in the store gives -1 and AddOrg is not called, because || stops there.
    const int result = store->GetOrgIdByName(org.OrgName) != 0 || store->AddOrg(&org) < 0 ? -1 : 0;
    return Record(QStringLiteral("AddGroupOrg"), DEVICEINFO(), org, result);
}

std::vector<RecordingMainWindow::Call> RecordingMainWindow::CallsOf(const QString& operation) const
{
    std::vector<Call> calls;
    for (const Call& call : m_calls) {
        if (call.operation == operation)
            calls.push_back(call);
    }
    return calls;
}
