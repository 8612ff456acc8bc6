/*
 * Fills the SDK folder of a throw-away installation: XML and empty files are written, fake
 * libraries copied, and the real play SDK linked from the run tree.
 */
#include "SdkFolderFixture.h"

#include "FakeNetSdkControl.h"
#include "RunTree.h"

#include <QDir>
#include <QFile>

namespace {

bool CopyReplacing(const QString& from, const QString& to)
{
    // QFile::copy refuses to overwrite, so a file already under that name has to go first.
    QFile::remove(to);
    return QFile::copy(from, to);
}

} // namespace

void SdkFolderFixture::WriteSdkInfo(const QByteArray& xml) const
{
    WriteFile(QStringLiteral("bin/SDK/SDKInfo.xml"), xml);
}

bool SdkFolderFixture::InstallFakeNetSdk(const QString& variant, const QString& name) const
{
    QDir().mkpath(SdkFolder());
    const QString build = FakeNetSdkControl::BuildFolder() + QLatin1Char('/');
    const QString logLibrary = FakeNetSdkControl::LogLibraryFileName();
    // The log library is copied only after the variant succeeded, and keeps its own file name
    // whatever name the variant gets.
    return CopyReplacing(build + FakeNetSdkControl::FileName(variant), SdkFolder() + QLatin1Char('/') + name) &&
           CopyReplacing(build + logLibrary, SdkFolder() + QLatin1Char('/') + logLibrary);
}

bool SdkFolderFixture::InstallPlaySdk(const QString& name) const
{
    QDir().mkpath(SdkFolder());
    return QFile::link(RunTreePlaySdk(), SdkFolder() + QLatin1Char('/') + name);
}

void SdkFolderFixture::TouchSdkFile(const QString& name) const
{
    WriteFile(QStringLiteral("bin/SDK/") + name, QByteArray());
}

QString SdkFolderFixture::RunTreePlaySdk()
{
    return RunTree::BinFolder() + QStringLiteral("/SDK/libNyPlaySDK.so");
}
