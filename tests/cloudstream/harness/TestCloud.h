#pragma once

#include "CorvaneGetUrl.h"

#include <string>

class CloudSimProcess;

// The test cloud's fixed account and application (test data, not secrets of any service).
extern const char kTestAppKey[];
extern const char kTestAppSecret[];
extern const char kTestLoginId[];
extern const char kTestPassword[];

// A cloud description with the test application and account, whose bound devices are the given
// JSON array text.
std::string TestCloudConfig(const std::string& devicesJson = "[]");
// count plain devices "dev-1".."dev-<count>" as a JSON array text.
std::string NumberedDevices(int count);

// A record with the test application and account, aimed at the running simulator.
CorvAuthRecord TestAuth(const CloudSimProcess& sim);
// Logs the record in and exchanges the account token: true with iotToken set.
bool LogIn(CorvAuthRecord* auth);
