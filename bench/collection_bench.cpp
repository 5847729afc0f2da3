// Collection, order and names of a listing of 10,000 holes through the host emulator in this process:
// what a Create or an Update spends before it draws anything.
#include <benchmark/benchmark.h>

#include <kelmar/bindings.hpp>

#include "bench/plate_scenario.h"
#include "holetable/collection.h"
#include "holetable/csys_transform.h"
#include "holetable/naming.h"
#include "holetable/ordering.h"
#include "host/src/host.h"
#include "host/src/optable.h"
#include "runtime/startup_state.h"

namespace {

namespace kh = kel::host;

// The drawing has 100 rows of 100 holes, and the host, the view and the settings are made once
// before the loop, so the time is that of the model lookup, the orientation check, the three
// listing steps and the free.
void BM_CollectOrderAndName10000Holes(benchmark::State& state) {
    kh::Host host(kh::Database::from_json(plate_scenario::plate_drawing(100)), {}, {});
    kh::Host::Scope scope(host);
    kh::OpTable table;
    // The bindings find their operations through this context and table, so both must be in place
    // before the first host call below.
    startup_reset();
    startup_keep_context(host.context());
    startup_keep_table(table.data(), table.count());

    KelMdl drawing = nullptr;
    KelMdlCurrentGet(&drawing);
    KelView view = nullptr;
    // Id 1 is the view "TOP": plate_drawing numbers its views from 1.
    KelElementRecord ask{KEL_ELEMENT_DRAWING_VIEW, 1, nullptr};
    KelElementRecord found{};
    kel_element_info(drawing, &ask, 1, -1, &found);
    view = static_cast<KelView>(found.handle);

    ListingSettings settings = kDefaultSettings;
    KelArrayAlloc(0, sizeof(KelName), 1, &settings.param_names);
    // The same parameter name that each hole feature of the plate carries.
    KelName depth{u'D', u'E', u'P', u'T', u'H'};
    KelArrayObjectAdd(&settings.param_names, -1, 1, depth);
    settings.sort_order = 0;
    HoleListing listing{};
    listing.item_type = kListHoles;
    listing.settings = &settings;
    listing.csys = KelModelitem{KEL_ITEM_CSYS, 5, nullptr};
    int32_t count = 0;
    for (auto _ : state) {
        KelMdl model = host.db.handle_of(*host.db.model_named("PLATE"));
        listing.model = model;
        // The item was made above with a null model; it gets the model here, before the
        // orientation check reads it.
        KelModelitemInit(model, 5, KEL_ITEM_CSYS, &listing.csys);
        if (!check_csys_orientation(drawing, view, &listing.csys, listing.to_csys)) {
            state.SkipWithError("the coordinate system was refused");
            break;
        }
        collect_holes(&listing);
        // Names come after the sort, because naming goes by the order the items stand in.
        sort_holes(&listing);
        name_holes(&listing);
        // The count must be read before the array is freed; it outlives the loop for the counter.
        KelArraySizeGet(listing.items, &count);
        KelArrayFree(&listing.items);
    }
    state.counters["holes"] = count;
    KelArrayFree(&settings.param_names);
    startup_reset();
}
BENCHMARK(BM_CollectOrderAndName10000Holes)->Unit(benchmark::kMillisecond);

}  // namespace
