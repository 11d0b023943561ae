#pragma once

#include "pairing/PeerStore.h"
#include "store/Database.h"
#include "tests/support/TestVault.h"

namespace karvel::test {

// Two computers about to pair: "home" shows the code, "office" types it; each has a vault of its
// own, open, with its identity made.
struct TwoVaults {
    TestVault homeVault;
    TestVault officeVault;
    Database homeDb;
    Database officeDb;
    pairing::Identity home;
    pairing::Identity office;

    TwoVaults() {
        homeVault.create(homeDb);
        officeVault.create(officeDb);
        home = pairing::loadOrCreateIdentity(homeDb);
        office = pairing::loadOrCreateIdentity(officeDb);
    }
};

}  // namespace karvel::test
