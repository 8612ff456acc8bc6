/*
 * Turns the ini file's entries into a fresh CorvSettings on each call, keeping no copy between
 * calls.
 */
#include "CorvSettings.h"

#include "SdkIniFile.h"

#include <cstdlib>

namespace corv {

CorvSettings LoadCorvSettings()
{
    const SdkIniFile ini = SdkReadCorvaneIni();
    CorvSettings settings;
    settings.loginBaseUrl = ini.Text("LoginBaseUrl");
    settings.aepBaseUrl = ini.Text("AepBaseUrl");
    settings.caFile = ini.Path("CaFile");
    settings.loginPublicKeyFile = ini.Path("LoginPublicKeyFile");
    const long timeout_ms = std::strtol(ini.Text("TimeoutMs").c_str(), nullptr, 10);
    // strtol gives 0 for empty or non-numeric text, so the default stays.
    if (timeout_ms > 0)
        settings.timeout_ms = timeout_ms;
    return settings;
}

} // namespace corv
