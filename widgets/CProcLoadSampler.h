#pragma once

#include "CLoadSampler.h"

// Reads the load from Linux's /proc: processor times from "stat", memory load from "meminfo",
// the program's resident size from "self/status".
class CProcLoadSampler : public CLoadSampler
{
public:
    // The environment variable naming a folder the program reads in place of /proc.
    static constexpr char kFolderVariable[] = "WELO_PROC_DIR";

    // The folder standing for /proc (tests give a fixture folder).
    explicit CProcLoadSampler(const QString& procFolder = QStringLiteral("/proc"));

    bool ReadSystemTimes(SystemTimes& times) override;
    int ReadMemoryLoad() override;
    QString ReadOwnMemoryReport() override;

private:
    QByteArray ReadProcFile(const QString& name) const;

    const QString m_procFolder;
};
