/*
 * Loads a fake SDK library and works its scripted results and call log through three functions
 * looked up by name. Attach has to succeed before Reset, SetResult or Log, which call through the
 * pointers it fills.
 */
#include "FakeNetSdkControl.h"

#include <QByteArray>

QString FakeNetSdkControl::BuildFolder()
{
    return QStringLiteral(FAKE_NETSDK_DIR);
}

QString FakeNetSdkControl::FileName(const QString& variant)
{
    return QStringLiteral("libFakeNetSdk_%1.so").arg(variant);
}

QString FakeNetSdkControl::LogLibraryFileName()
{
    return QStringLiteral("libFakeNetSdkLog.so");
}

bool FakeNetSdkControl::Attach(const QString& fakePath)
{
    m_fake.setFileName(fakePath);
    if (!m_fake.load())
        return false;
    m_setResult = reinterpret_cast<void (*)(const char*, int)>(m_fake.resolve("FakeNetSdk_SetResult"));
    m_callLog = reinterpret_cast<int (*)(char*, int)>(m_fake.resolve("FakeNetSdk_CallLog"));
    m_reset = reinterpret_cast<void (*)()>(m_fake.resolve("FakeNetSdk_Reset"));
    return m_setResult && m_callLog && m_reset;
}

void FakeNetSdkControl::Reset()
{
    m_reset();
}

void FakeNetSdkControl::SetResult(const char* key, int result)
{
    m_setResult(key, result);
}

QStringList FakeNetSdkControl::Log() const
{
    // The first call, without a buffer, gives the text's length; one byte more leaves room for the
    // terminator, which is chopped off afterwards.
    QByteArray text(m_callLog(nullptr, 0) + 1, '\0');
    m_callLog(text.data(), static_cast<int>(text.size()));
    text.chop(1);
    return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
