// Vaultix3: Vaultix3 <operator> TimeRecord|NoTimeRecord
#include "CGlobalContext.h"
#include "VaultixDiskSpace.h"
#include "VaultixService.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>

namespace {
constexpr qint64 kMiBPerGiB = 1024;
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3 || (args[2] != QLatin1String("TimeRecord") && args[2] != QLatin1String("NoTimeRecord"))) {
        std::fprintf(stderr, "usage: Vaultix3 <operator> TimeRecord|NoTimeRecord\n");
        return 2;
    }
    // The device library binder traces every result; the journal says what matters.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    // The client's own settings of the run tree this program sits in: the organisation folder,
    // the record folder, the disk limit and the key the device passwords are enciphered with.
    const CGlobalContext* site = CGlobalContext::GetInstance();
    VaultixRecorder::Settings settings;
    settings.organisationDir = site->m_strOrgPath;
    settings.programDir = site->m_strProgramPath;
    settings.recordFolder = site->m_strBackupRecordPath;
    settings.diskLimit_mib = qint64(site->EffectiveMiniLimitSpace()) * kMiBPerGiB;
    settings.diskSpace = DiskSpaceReader();

    const VaultixFault fault = FaultFromName(qEnvironmentVariable("VAULTIX3_FAULT"));
    bool portOk = false;
    quint16 port = quint16(qEnvironmentVariableIntValue("VAULTIX3_PORT", &portOk));
    if (!portOk)
        port = 9800;

    VaultixService service(args[1], args[2] == QLatin1String("TimeRecord"), fault, settings);
    if (const int failure = service.Start(port); failure != 0)
        return failure;
    return app.exec();
}
