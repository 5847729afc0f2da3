/*
 * The Kelmar host interface: what an add-in and the host agree on.
 *
 * Status codes, handle types, the host model item, host arrays, the records exchanged with the host,
 * the operation table and the word convention of host operations, and the typed C signatures of the
 * operations (generated from the operation catalogue).
 *
 * Word convention. Every host operation is reached through the operation table and called with a
 * fixed number of words: the host context handle (as a word) followed by the caller's argument words.
 * A word (`kel_word`) is as wide as a pointer. An integer or pointer argument occupies one word; a
 * double occupies two consecutive words holding its 8 bytes, low half first, each half in the low
 * 32 bits of its word. An operation that receives N words is a function of type `kel_op_fnN`; it
 * returns one word, which carries a 32-bit status (sign-extended) or a handle.
 */
#ifndef KELMAR_HOST_H
#define KELMAR_HOST_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The records keep the host's 32-bit layout, where a double is aligned to 4 bytes; a 32-bit Windows
 * compiler would align it to 8. */
#if defined(_WIN32) && !defined(_WIN64)
#pragma pack(push, 4)
#endif

typedef uintptr_t kel_word;
typedef int32_t kel_status;
typedef char16_t kel_wchar;

/* Host status codes. */
enum {
    KEL_TK_NO_ERROR = 0,
    KEL_TK_GENERAL_ERROR = -1,
    KEL_TK_BAD_INPUTS = -2,
    KEL_TK_USER_ABORT = -3,
    KEL_TK_E_NOT_FOUND = -4,
    KEL_TK_E_FOUND = -5,
    KEL_TK_LINE_TOO_LONG = -6,
    KEL_TK_CONTINUE = -7,
    KEL_TK_BAD_CONTEXT = -8,
    KEL_TK_NOT_IMPLEMENTED = -9,
    KEL_TK_OUT_OF_MEMORY = -10,
    KEL_TK_COMM_ERROR = -11,
    KEL_TK_NO_CHANGE = -12,
    KEL_TK_SUPP_PARENTS = -13,
    KEL_TK_PICK_ABOVE = -14,
    KEL_TK_INVALID_DIR = -15,
    KEL_TK_INVALID_FILE = -16,
    KEL_TK_CANT_WRITE = -17,
    KEL_TK_INVALID_TYPE = -18,
    KEL_TK_INVALID_PTR = -19,
    KEL_TK_UNAV_SEC = -20,
    KEL_TK_INVALID_MATRIX = -21,
    KEL_TK_INVALID_NAME = -22,
    KEL_TK_NOT_EXIST = -23,
    KEL_TK_CANT_OPEN = -24,
    KEL_TK_ABORT = -25,
    KEL_TK_NOT_VALID = -26,
    KEL_TK_INVALID_ITEM = -27,
    KEL_TK_MSG_NOT_FOUND = -28,
    KEL_TK_MSG_NO_TRANS = -29,
    KEL_TK_MSG_FMT_ERROR = -30,
    KEL_TK_MSG_USER_QUIT = -31,
    KEL_TK_MSG_TOO_LONG = -32,
    KEL_TK_CANT_ACCESS = -33,
    KEL_TK_OBSOLETE_FUNC = -34,
    KEL_TK_NO_COORD_SYSTEM = -35,
    KEL_TK_E_AMBIGUOUS = -36,
    KEL_TK_E_DEADLOCK = -37,
    KEL_TK_E_BUSY = -38,
    KEL_TK_E_IN_USE = -39,
    KEL_TK_BSPL_UNSUITABLE_DEGREE = -41,
    KEL_TK_BSPL_NON_STD_END_KNOTS = -42,
    KEL_TK_BSPL_MULTI_INNER_KNOTS = -43,
    KEL_TK_BAD_SRF_CRV = -44,
    KEL_TK_EMPTY = -45,
    KEL_TK_BAD_DIM_ATTACH = -46,
    KEL_TK_NOT_DISPLAYED = -47,
    KEL_TK_CANT_MODIFY = -48,
    KEL_TK_CHECKOUT_CONFLICT = -49,
    KEL_TK_CRE_VIEW_BAD_SHEET = -50,
    KEL_TK_CRE_VIEW_BAD_MODEL = -51,
    KEL_TK_CRE_VIEW_BAD_PARENT = -52,
    KEL_TK_CRE_VIEW_BAD_TYPE = -53,
    KEL_TK_CRE_VIEW_BAD_EXPLODE = -54,
    KEL_TK_UNATTACHED_FEATS = -55,
    KEL_TK_REGEN_AGAIN = -56,
    KEL_TK_DWGCREATE_ERRORS = -57
};

/* The name of a status code ("KEL_TK_USER_ABORT"), or null for a code the host does not define. */
const char* kel_status_name(kel_status code);

/* Handles: opaque, owned by the host. */
typedef struct KelModelOpaque* KelMdl;
typedef struct KelViewOpaque* KelView;
typedef struct KelSelectionOpaque* KelSelection;
typedef struct KelSurfaceOpaque* KelSurface;
typedef struct KelPointOpaque* KelPoint;
typedef struct KelAxisOpaque* KelAxis;

/* Host model item: a reference copied by value. */
typedef struct KelModelitem {
    int32_t type;
    int32_t id;
    KelMdl owner;
} KelModelitem;

enum {
    KEL_ITEM_AXIS = 21,
    KEL_ITEM_CSYS = 25,
    KEL_ITEM_POINT = 66,
    KEL_FEAT_HOLE = 911
};

/* Model types (KelMdlTypeGet). */
enum {
    KEL_MDL_ASSEMBLY = 1,
    KEL_MDL_PART = 2,
    KEL_MDL_DRAWING = 3
};

/* A host array is addressed by its first element; operations that may move it take the address of
 * the caller's variable. */
typedef void* KelArray;

/* Called when a menu button is picked, with the data pointer and integer bound to the button. */
typedef int32_t (*KelMenubuttonAction)(void* app_data, int32_t app_int);

/* Wide names of 32 units (31 characters and the terminator), as external data and settings use them. */
#define KEL_NAME_SIZE 32
typedef kel_wchar KelName[KEL_NAME_SIZE];

/* External data: a class of a model, and a named slot of a class. */
typedef struct KelExtdataClass {
    KelMdl model;
    KelName name;
} KelExtdataClass;

typedef struct KelExtdataSlot {
    KelExtdataClass* owner;
    KelName name;
    int32_t id;
} KelExtdataSlot;

enum {
    KEL_EXTDATA_KEY_BY_NAME = 4098,
    KEL_EXTDATA_INT = 1,
    KEL_EXTDATA_DOUBLE = 2,
    KEL_EXTDATA_WIDE_TEXT = 3
};

/* Element records of kel_element_info: a type, an id and a handle. Type 64 is a drawing view. */
typedef struct KelElementRecord {
    int32_t type;
    int32_t id;
    void* handle;
} KelElementRecord;

enum { KEL_ELEMENT_DRAWING_VIEW = 64 };

/* Features are model items; a visit hands each one to the action by address, with a status. */
typedef kel_status (*KelFeatureVisitAction)(KelModelitem* feature, kel_status status, void* app_data);
typedef kel_status (*KelFeatureFilterAction)(KelModelitem* feature, void* app_data);
typedef kel_status (*KelGeomitemVisitAction)(KelModelitem* item, kel_status status, void* app_data);
typedef kel_status (*KelGeomitemFilterAction)(KelModelitem* item, void* app_data);
typedef kel_status (*KelAxisVisitAction)(KelAxis axis, kel_status status, void* app_data);
typedef kel_status (*KelAxisFilterAction)(KelAxis axis, void* app_data);

enum { KEL_FEATURE_ACTIVE = 0 };

/* A parameter found by name on a model item; a value record, nothing to release. */
typedef struct KelParameter {
    KelModelitem owner;
    KelName name;
} KelParameter;

/* A parameter's value (KelParameterValueGet): its type code (KEL_VALUE_DOUBLE, KEL_VALUE_INT,
 * KEL_VALUE_BOOLEAN or KEL_VALUE_WSTRING) and the value; a text of at most 79 units and its terminator. */
#define KEL_PARAMVALUE_TEXT_SIZE 80
typedef struct KelParamvalue {
    int32_t type;
    union {
        double d;
        int32_t i;
        kel_wchar s[KEL_PARAMVALUE_TEXT_SIZE];
    } v;
} KelParamvalue;

/* Geometry data of a model item, allocated by the host (KelGeomitemdataGet) and released by the
 * caller (KelGeomitemdataFree). Which member is filled follows the item: a line for an axis, the four
 * vectors of a coordinate system, a point's coordinates. */
enum { KEL_GEOM_LINE = 1, KEL_GEOM_CSYS = 2, KEL_GEOM_POINT = 3 };
typedef struct KelLinedata {
    int32_t type;
    double end1[3];
    double end2[3];
} KelLinedata;
typedef struct KelCsysdata {
    double x_vector[3];
    double y_vector[3];
    double z_vector[3];
    double origin[3];
} KelCsysdata;
typedef struct KelGeomitemdata {
    int32_t kind;
    union {
        KelLinedata line;
        KelCsysdata csys;
        double point[3];
    } data;
} KelGeomitemdata;

/* Transforms: 4x4 doubles in the row-vector convention; rows 0-2 the images of X, Y, Z, row 3 the
 * translation. */
typedef double KelMatrix[4][4];

/* Element paths into a feature's element tree, allocated by the host and released by the caller. */
typedef struct KelElempathOpaque* KelElempath;
typedef struct KelElempathItem {
    int32_t kind; /* KEL_ELEM_PATH_ITEM_TYPE_FEATURE: an element identifier */
    int32_t id;
} KelElempathItem;
enum { KEL_ELEM_PATH_ITEM_TYPE_FEATURE = 1 };

/* Values of feature elements, allocated by the host (KelFeatureElemValueGet) and released by the
 * caller (KelValueFree). The data are a type code and the value in the form the code says. */
typedef struct KelValueOpaque* KelValue;
enum { KEL_VALUE_INT = 1, KEL_VALUE_DOUBLE = 2, KEL_VALUE_POINTER = 3, KEL_VALUE_STRING = 4,
       KEL_VALUE_WSTRING = 5, KEL_VALUE_SELECTION = 6, KEL_VALUE_BOOLEAN = 8 };
typedef struct KelValueData {
    int32_t type;
    union {
        int32_t i;
        double d;
        void* p;
        KelSelection selection;
    } v;
} KelValueData;

/* One entry of the host operation table: sorted by name in ascending byte order. */
typedef void (*kel_op_address)(void);
typedef struct kel_op_entry {
    kel_op_address address;
    const char* name;
} kel_op_entry;

/* Drawing tables. The creation record: the top-left corner, the column and row counts, per-column
 * values, the column widths and the row heights. */
#define KEL_TABLE_MAX_COLUMNS 50
#define KEL_TABLE_MAX_ROWS 100
typedef struct KelTableCreateRecord {
    double corner[3];
    int32_t columns;
    int32_t rows;
    int32_t column_values[KEL_TABLE_MAX_COLUMNS];
    int32_t layout;
    int32_t reserved;
    double column_widths[KEL_TABLE_MAX_COLUMNS];
    double row_heights[KEL_TABLE_MAX_ROWS];
} KelTableCreateRecord;

/* The values the interface fixes in a creation record: each column's value (offset 32 on) and the
 * layout after the column slots (offset 232). */
enum { KEL_TABLE_COLUMN_VALUE = -1, KEL_TABLE_LAYOUT = 1 };

/* A creation record with the fixed values, every column slot's included, and nothing else: the caller
 * sets the corner, the counts, the column widths and the row heights. */
static inline void kel_table_create_record_init(KelTableCreateRecord* record) {
    int c;
    memset(record, 0, sizeof *record);
    for (c = 0; c < KEL_TABLE_MAX_COLUMNS; ++c) record->column_values[c] = KEL_TABLE_COLUMN_VALUE;
    record->layout = KEL_TABLE_LAYOUT;
}

/* Detail notes. A note of one line of one text. keldtl_create copies what it keeps of the record, its
 * line array and text records: the caller owns them and may release them once it returns. */
enum { KEL_NOTE_KIND = 101, KEL_NOTE_SHOW = 502, KEL_NOTE_HIDE = 503, KEL_SELECT_NOTE = 24 };
#define KEL_NOTE_FONT_UNITS 34
#define KEL_NOTE_TEXT_UNITS 82
typedef struct KelNoteText {
    double height; /* negative: the drawing's default height */
    double width_factor;
    double angle;
    double slant;
    kel_wchar font[KEL_NOTE_FONT_UNITS];
    kel_wchar text[KEL_NOTE_TEXT_UNITS];
} KelNoteText;
typedef struct KelNoteLine {
    int32_t text_count;
    KelNoteText* texts;
} KelNoteLine;
typedef struct KelNoteRecord {
    int32_t kind;
    int32_t attach;
    int32_t line_count;
    KelNoteLine* lines;
    int32_t reserved16[2];
    int32_t leaders;
    int32_t reserved28[7];
    int32_t visible;
    int32_t reserved60[41];
    double position[3];
    int32_t reserved248[6];
    KelView view;
    int32_t reserved276[11];
    int32_t reserved320;
    int32_t reserved324;
} KelNoteRecord;

/* The values the interface fixes in a note an add-in hands over (the host's 32-bit offsets): the
 * attachment (offset 4), one line (offset 8) of one text, no leaders (offset 24), visible (offset 56),
 * the position's z and offsets 320 and 324 0; in each text the width factor (offset 8) and the angle
 * and slant 0. A text height below 0 is the drawing's default. */
enum {
    KEL_NOTE_ATTACH = -1,
    KEL_NOTE_LINE_COUNT = 1,
    KEL_NOTE_TEXT_COUNT = 1,
    KEL_NOTE_LEADERS = 0,
    KEL_NOTE_VISIBLE = 1
};
#define KEL_NOTE_WIDTH_FACTOR (-1.0)
#define KEL_NOTE_DEFAULT_HEIGHT (-1.0)

/* The records of a note with the fixed values and nothing else; each links the one below it. The
 * caller sets the text's font, text and height (the drawing's default until then), and the note's
 * position and view (on the sheet at 0, 0 until then). */
static inline void kel_note_text_init(KelNoteText* text) {
    memset(text, 0, sizeof *text);
    text->height = KEL_NOTE_DEFAULT_HEIGHT;
    text->width_factor = KEL_NOTE_WIDTH_FACTOR;
}
static inline void kel_note_line_init(KelNoteLine* line, KelNoteText* text) {
    memset(line, 0, sizeof *line);
    line->text_count = KEL_NOTE_TEXT_COUNT;
    line->texts = text;
}
static inline void kel_note_record_init(KelNoteRecord* record, KelNoteLine* line) {
    memset(record, 0, sizeof *record);
    record->kind = KEL_NOTE_KIND;
    record->attach = KEL_NOTE_ATTACH;
    record->line_count = KEL_NOTE_LINE_COUNT;
    record->lines = line;
    record->leaders = KEL_NOTE_LEADERS;
    record->visible = KEL_NOTE_VISIBLE;
}

/* The sheet: a record of 64 bytes and its data, of which the first value is the sheet factor. */
typedef struct KelSheetRecord {
    double values[8];
} KelSheetRecord;
#define KEL_SHEET_DATA_VALUES 8

/* Selections. KelSelect hands out host-owned selections, valid until its next call. */
typedef struct KelAsmcomppath {
    KelMdl owner;
    int32_t comp_ids[25];
    int32_t comp_id_count;
} KelAsmcomppath;

/* The records kel_select hands out (host-owned, valid until its next call): the item's type, its id
 * and a following field, then where it was picked. kel_show_select highlights the item a record names. */
typedef struct KelSelectRecord {
    int32_t item_type;
    int32_t item_id;
    int32_t following;
    int32_t view_id;
    double point[3];
} KelSelectRecord;
enum { KEL_SELECT_TABLE = 22, KEL_MOUSE_ANY_BUTTON = 8191 };

/* Host operations by the number of words they receive, the host context handle included. */
typedef kel_word (*kel_op_fn0)(void);
typedef kel_word (*kel_op_fn1)(kel_word);
typedef kel_word (*kel_op_fn2)(kel_word, kel_word);
typedef kel_word (*kel_op_fn3)(kel_word, kel_word, kel_word);
typedef kel_word (*kel_op_fn4)(kel_word, kel_word, kel_word, kel_word);
typedef kel_word (*kel_op_fn5)(kel_word, kel_word, kel_word, kel_word, kel_word);
typedef kel_word (*kel_op_fn6)(kel_word, kel_word, kel_word, kel_word, kel_word, kel_word);
typedef kel_word (*kel_op_fn7)(kel_word, kel_word, kel_word, kel_word, kel_word, kel_word, kel_word);
typedef kel_word (*kel_op_fn8)(kel_word, kel_word, kel_word, kel_word, kel_word, kel_word, kel_word,
                               kel_word);

/* The add-in's exported entries. */
typedef int32_t (*kel_user_initialize_plus_fn)(
    kel_word pass1, kel_word pass2, const char* host_version, const char* host_build, kel_word unused5,
    kel_wchar* error_text, const char* base_dir, const kel_wchar* marker_lib_name,
    const char* marker_lib_path, int32_t context, kel_word unused11, const kel_op_entry* table,
    int32_t table_count, int32_t language);
typedef void (*kel_user_terminate_plus_fn)(void);
typedef int32_t (*kel_usr_entry_fn)(void);

/* Typed signatures of the host operations, without the host context handle. */
#define KEL_OP(name, words, variant)
#define KEL_API(name, words, variant, result, ...) typedef result name##_sig(__VA_ARGS__);
#include <kelmar/catalogue.def>
#undef KEL_API
#undef KEL_OP

#if defined(_WIN32) && !defined(_WIN64)
#pragma pack(pop)
#endif

#ifdef __cplusplus
} /* extern "C" */
#endif

#endif
