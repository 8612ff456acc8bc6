#pragma once

class CStreamMdl;
class CloudSimProcess;

// Logs the test account in at the simulated cloud and stores its authentication data in the
// registry, as the account session does; false when the login failed.
bool StoreTestLogin(const CloudSimProcess& sim, CStreamMdl& registry);
