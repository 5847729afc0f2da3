#include "host/src/core/optable.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "host/src/core/ops.h"

namespace kel::host {

std::string op_key(const std::string& name) {
    const std::string plus = "_plus";
    bool bare = name.size() >= plus.size() && name.compare(name.size() - plus.size(), plus.size(), plus) == 0;
    return bare ? name : name + "_v";
}

#define HOST_OP(name) host_op<catalogue::name, &impl::name>()

const std::vector<HostOp>& implemented_ops() {
    static const std::vector<HostOp> ops = {
        HOST_OP(KelArrayAlloc),
        HOST_OP(KelArrayFree),
        HOST_OP(KelArrayObjectAdd),
        HOST_OP(KelArrayObjectRemove),
        HOST_OP(KelArraySizeGet),
        HOST_OP(KelMenuFileRegister),
        HOST_OP(KelMenubuttonActionSet),
        HOST_OP(KelMenuCreate),
        HOST_OP(KelMenuProcess),
        HOST_OP(KelMenuDelete),
        HOST_OP(KelMenuDeleteWithStatus),
        HOST_OP(KelMessageDisplay),
        HOST_OP(KelMessageIntegerRead),
        HOST_OP(KelMessageDoubleRead),
        HOST_OP(KelMessageStringRead),
        HOST_OP(KelMenuStringsSelect),
        HOST_OP(KelInfoWindowDisplay),
        HOST_OP(KelMdlCurrentGet),
        HOST_OP(KelExtdataClassRegister),
        HOST_OP(KelExtdataClassNamesList),
        HOST_OP(KelExtdataSlotCreate),
        HOST_OP(KelExtdataSlotWrite),
        HOST_OP(KelExtdataSlotRead),
        HOST_OP(KelExtdataSlotDelete),
        HOST_OP(kel_element_info),
        HOST_OP(KelSolidFeatVisit),
        HOST_OP(KelFeatureTypeGet),
        HOST_OP(KelFeatureStatusGet),
        HOST_OP(KelFeatureGeomitemVisit),
        HOST_OP(KelParameterInit),
        HOST_OP(KelElempathAlloc),
        HOST_OP(KelElempathDataSet),
        HOST_OP(KelElempathFree),
        HOST_OP(KelFeatureElemValueGet),
        HOST_OP(KelValueDataGet),
        HOST_OP(KelValueFree),
        HOST_OP(KelModelitemInit),
        HOST_OP(KelModelitemNameGet),
        HOST_OP(KelGeomitemIsInactive),
        HOST_OP(KelGeomitemFeatureGet),
        HOST_OP(KelGeomitemdataGet),
        HOST_OP(KelGeomitemdataFree),
        HOST_OP(KelSolidAxisVisit),
        HOST_OP(KelAxisIdGet),
        HOST_OP(KelPointInit),
        HOST_OP(KelPointCoordGet),
        HOST_OP(KelSelectionModelitemGet),
        HOST_OP(KelSurfaceInit),
        HOST_OP(KelSurfaceXyzdataEval),
        HOST_OP(KelMatrixInit),
        HOST_OP(KelPntTrfEval),
        HOST_OP(KelVectorTrfEval),
        HOST_OP(kel_transform_to_draw),
        HOST_OP(keldev_pass_version_info),
        // Drawing tables, notes, the sheet and views.
        HOST_OP(keldrw_create_table),
        HOST_OP(keldrw_add_table_row),
        HOST_OP(keldrw_delete_table_row),
        HOST_OP(keldrw_count_table_rows),
        HOST_OP(keldrw_count_table_cols),
        HOST_OP(keldrw_write_cell_in_table),
        HOST_OP(keldrw_get_table_cell_note_id),
        HOST_OP(keldrw_display_table),
        HOST_OP(keldrw_delete_table),
        HOST_OP(keldrw_get_first_table_id),
        HOST_OP(keldrw_get_next_table_id),
        HOST_OP(keldtl_create),
        HOST_OP(keldtl_display),
        HOST_OP(keldtl_delete),
        HOST_OP(keldb_drawing_sheet_info),
        HOST_OP(KelDrawingViewNameGet),
        HOST_OP(keldrw_get_view_model),
        // The user's picks and the highlighting.
        HOST_OP(KelSelect),
        HOST_OP(KelSelectionViewGet),
        HOST_OP(KelSelectionAsmcomppathGet),
        HOST_OP(KelMousePickGet),
        HOST_OP(kel_select),
        HOST_OP(kel_show_select),
        HOST_OP(KelWindowRepaint),
    };
    return ops;
}

#undef HOST_OP

namespace {

const char* stored_key(const std::string& name) {
    // Keys live for the program: the add-in may keep the table's name pointers.
    static std::deque<std::string> keys;
    for (const std::string& k : keys) {
        if (k == op_key(name)) return k.c_str();
    }
    keys.push_back(op_key(name));
    return keys.back().c_str();
}

}  // namespace

OpTable::OpTable(const std::set<std::string>& omit) {
    for (const HostOp& op : implemented_ops()) {
        if (omit.count(op.name) != 0) continue;
        entries_.push_back({op.address, stored_key(op.name)});
    }
    std::sort(entries_.begin(), entries_.end(),
              [](const kel_op_entry& a, const kel_op_entry& b) { return std::strcmp(a.name, b.name) < 0; });
}

kel_op_address OpTable::find(const std::string& key) const {
    for (const kel_op_entry& e : entries_) {
        if (key == e.name) return e.address;
    }
    return nullptr;
}

}  // namespace kel::host
