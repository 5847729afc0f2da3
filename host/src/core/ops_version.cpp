// The add-in's version, told at start-up.
#include <string>

#include "host/src/core/host.h"
#include "host/src/core/ops.h"

namespace kel::host::impl {

kel_status keldev_pass_version_info(int32_t version) {
    Host& h = *Host::current();
    h.note("add-in version " + std::to_string(version));
    // Any answer but 0 lets the add-in's start-up go on.
    return 1;
}

}  // namespace kel::host::impl
