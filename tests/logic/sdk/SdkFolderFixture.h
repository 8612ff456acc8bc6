#pragma once

#include "FixtureTree.h"

#include <QByteArray>
#include <QString>

// A throw-away installation whose program folder has an SDK folder with SDKInfo.xml and the
// libraries a test puts there: the fake network SDKs and the real play SDK of the run tree.
class SdkFolderFixture : public FixtureTree
{
public:
    QString SdkFolder() const { return ProgramFolder() + QStringLiteral("/SDK"); }

    void WriteSdkInfo(const QByteArray& xml) const;
    // Copies a fake network SDK variant ("full" or "bare") into the SDK folder under a name,
    // with the log library it needs beside it. False when a copy failed.
    bool InstallFakeNetSdk(const QString& variant, const QString& name) const;
    // Links the run tree's play SDK into the SDK folder under a name.
    bool InstallPlaySdk(const QString& name) const;
    // An empty file in the SDK folder (a companion file that must exist).
    void TouchSdkFile(const QString& name) const;

    static QString RunTreePlaySdk();
};
