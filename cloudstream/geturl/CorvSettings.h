#pragma once

#include <string>

namespace corv {

// Deployment settings of the library, read from "Corvane.ini" beside the library or from the
// file named by CORVANE_INI. Lines are "Key=Value"; "[Section]" lines and lines starting with
// ";" or "#" are skipped. Relative file paths are taken from the settings file's folder.
//   LoginBaseUrl        base URL of the account-login service
//   AepBaseUrl          base URL of the application authentication service
//   CaFile              PEM file of the CAs that TLS peers must chain to (else the system store)
//   LoginPublicKeyFile  PEM file of the login service's RSA public key
//   TimeoutMs           whole-transfer time-out of one request (default 10000)
struct CorvSettings
{
    std::string loginBaseUrl;
    std::string aepBaseUrl;
    std::string caFile;
    std::string loginPublicKeyFile;
    long timeout_ms = 10000;
};

// Runs on the caller's thread; read afresh on every call so a changed file takes effect.
CorvSettings LoadCorvSettings();

} // namespace corv
