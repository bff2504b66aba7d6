/*
 * Holds one shared import host and one set of seams in function-local statics, built on first use.
 */
#include "capture/import/ImportHost.h"

namespace {
std::shared_ptr<ImportHost>& hostSlot() {
    static std::shared_ptr<ImportHost> host;
    return host;
}
} // namespace

void SetImportHost(std::shared_ptr<ImportHost> Host) {
    hostSlot() = std::move(Host);
}

ImportHost* importHost() {
    return hostSlot().get();
}

ImportSeams& importSeams() {
    static ImportSeams seams;
    return seams;
}
