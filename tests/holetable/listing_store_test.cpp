// Listing records in the drawing, with the application's storage called directly against the host
// emulator's operation table in this process.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <kelmar/bindings.hpp>
#include <kelmar/wide_text.hpp>

#include "holetable/storage.h"
#include "host/src/host.h"
#include "host/src/optable.h"
#include "runtime/startup_state.h"

namespace {

namespace kh = kel::host;
using nlohmann::json;

// The tests lean on these ids: FRONT is view 2, the view named in the stored record texts below,
// while 7 and 9 belong to no view and stand for a missing one. PLATE_DRW has to be the current
// model, because SetUp takes whatever model is current as the drawing to store in.
const json kDrawing = json::parse(R"({
    "kelmar_drawing": 1, "current": "PLATE_DRW",
    "models": [ { "name": "PLATE", "type": "part" },
                { "name": "PLATE_DRW", "type": "drawing", "next_view_id": 3,
                  "views": [ { "id": 1, "name": "TOP", "model": "PLATE" },
                             { "id": 2, "name": "FRONT", "model": "PLATE" } ] } ] })");

// The emulator in this process, its table kept by the runtime as start-up would keep it.
class ListingStoreTest : public testing::Test {
protected:
    ListingStoreTest() : host_(kh::Database::from_json(kDrawing), {}, {}), scope_(host_) {}

    // The context and table must be kept before the first Kel call, which SetUp makes itself to
    // fetch the drawing and its two views. A fatal failure here keeps the test body from running,
    // so the tests use the three handles without checking them.
    void SetUp() override {
        startup_reset();
        startup_keep_context(host_.context());
        startup_keep_table(table_.data(), table_.count());
        ASSERT_EQ(KelMdlCurrentGet(&drawing), KEL_TK_NO_ERROR);
        ASSERT_TRUE(drawing_view_get(drawing, 1, &top));
        ASSERT_TRUE(drawing_view_get(drawing, 2, &front));
    }
    // Runs before the fixture's members are destroyed, so the arrays are freed while the host is
    // still in scope, and the start-up state is reset before the table and context it was given go
    // away.
    void TearDown() override {
        for (KelArray& a : arrays_) KelArrayFree(&a);
        startup_reset();
    }

    // A listing of `count` items whose label notes start at first_note (0: no labels).
    HoleListing listing(int32_t item_type, int32_t count, int32_t first_note) {
        // The coordinate system id 5 is the csys value that the round-trip cases expect back. The
        // caller does not free the items; TearDown does.
        HoleListing l{};
        l.model = drawing;
        l.item_type = item_type;
        l.csys = KelModelitem{KEL_ITEM_CSYS, 5, nullptr};
        KelArrayAlloc(0, sizeof(ListedItem), 1, &l.items);
        for (int32_t i = 0; i < count; ++i) {
            ListedItem item{};
            // Notes are numbered without gaps: 3 items from note 40 get 40, 41 and 42, which the
            // record must give back as the label range 40 to 42.
            item.label_note = first_note == 0 ? 0 : first_note + i;
            KelArrayObjectAdd(&l.items, -1, 1, &item);
        }
        // The handle is kept only after the last add, since each add is given the handle's address
        // and may change it. For the same reason a test must not add items to a listing it got
        // from here.
        arrays_.push_back(l.items);
        return l;
    }

    // The fields stand in the order of the reader's output parameters, and the expected values in
    // the cases are brace-initialised in that order, so moving a field changes their meaning. The
    // defaulted comparison covers every field, views by handle.
    struct Record {
        KelView view = nullptr;
        int32_t csys = 0, type = 0, first_table = 0, last_table = 0, first_label = 0, last_label = 0;
        bool operator==(const Record&) const = default;
    };
    // Passes on the reader's result, 1 for a usable record and 0 for an absent one. Look at the
    // fields of r only after a 1.
    int read(int32_t n, Record* r) {
        return listing_record_read(drawing, n, &r->view, &r->csys, &r->type, &r->first_table, &r->last_table,
                                   &r->first_label, &r->last_label);
    }

    KelMdl drawing = nullptr;
    KelView top = nullptr;
    KelView front = nullptr;

    kh::Host& host() { return host_; }

private:
    // The declaration order matters: scope_ is built from host_, so host_ must come first, and it
    // is then destroyed after scope_.
    kh::Host host_;
    kh::Host::Scope scope_;
    kh::OpTable table_;
    std::vector<KelArray> arrays_;
};

// SetUp found front by asking for id 2, so asking for its id closes the circle. An id that no view
// has is reported as a false result.
TEST_F(ListingStoreTest, ViewsAndTheirIds) {
    int32_t id = 0;
    ASSERT_TRUE(drawing_view_id_get(drawing, front, &id));
    EXPECT_EQ(id, 2);
    KelView none = nullptr;
    EXPECT_FALSE(drawing_view_get(drawing, 7, &none));
}

// The table range is handed to the writer as 11 to 12, but the label range is derived from the
// items: the notes of the first and last one. A single hole with note 7 gives 7 to 7, and items
// without labels give 0 to 0.
TEST_F(ListingStoreTest, RecordsRoundTripForEveryItemType) {
    struct Case {
        int32_t type;
        int32_t items;
        int32_t first_note;
        Record expected;
    } cases[] = {
        {kListHoles, 3, 40, {nullptr, 5, kListHoles, 11, 12, 40, 42}},
        {kListHoles, 1, 7, {nullptr, 5, kListHoles, 11, 12, 7, 7}},
        {kListDatumPoints, 4, 0, {nullptr, 5, kListDatumPoints, 11, 12, 0, 0}},
        {kListDatumAxes, 2, 0, {nullptr, 5, kListDatumAxes, 11, 12, 0, 0}},
        // An empty listing keeps a label range that selects no note.
        {kListHoles, 0, 0, {nullptr, 5, kListHoles, 11, 12, 0, -1}},
    };
    int32_t n = 0;
    // Each case is copied so that the expected view can be filled in without changing the case
    // table.
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " with " << c.items << " items");
        HoleListing l = listing(c.type, c.items, c.first_note);
        // Every case gets a listing number of its own, 1 to 5, so a record left by an earlier case
        // can't pass for the one just written.
        listing_record_write(drawing, ++n, front, &l, 11, 12);
        Record r;
        ASSERT_TRUE(read(n, &r));
        c.expected.view = front;
        EXPECT_EQ(r, c.expected);
    }
}

TEST_F(ListingStoreTest, DeletedNumbersStayUsedAndAreSkipped) {
    // The odd start value shows that a failed read still sets the count to 0, so a loop up to the
    // count simply does nothing.
    int32_t count = -5;
    EXPECT_FALSE(listing_count_get(drawing, &count));
    EXPECT_EQ(count, 0);

    HoleListing l = listing(kListDatumPoints, 1, 0);
    ListingSettings settings = kDefaultSettings;
    // The listing number doubles as its table range, so a first table of 3 further down proves
    // that record 3 itself was read and not a neighbour.
    for (int32_t n = 1; n <= 3; ++n) {
        listing_settings_write(drawing, &settings, n);
        listing_count_set(drawing, n);
        listing_record_write(drawing, n, top, &l, n, n);
    }
    listing_delete(drawing, 2);

    // The count is the highest number ever used, not the number of live listings. After listing 2
    // is deleted it is still 3, so code that walks 1 to count must skip the numbers whose record
    // does not read.
    ASSERT_TRUE(listing_count_get(drawing, &count));
    EXPECT_EQ(count, 3);
    Record r;
    EXPECT_TRUE(read(1, &r));
    EXPECT_FALSE(read(2, &r));
    EXPECT_TRUE(read(3, &r));
    EXPECT_EQ(r.first_table, 3);

    KelExtdataClass cls;
    ASSERT_TRUE(holetable_class_find(drawing, &cls));
    kel_wchar text[64];
    // Deleting takes the listing's two settings slots along with its record. They are read
    // directly because a missing record alone would not reveal settings left behind; listing 3
    // shows that the neighbours are untouched.
    EXPECT_FALSE(slot_text_read(&cls, "L2SN", text, 64));
    EXPECT_FALSE(slot_text_read(&cls, "L2SP", text, 64));
    EXPECT_TRUE(slot_text_read(&cls, "L3SN", text, 64));
}

TEST_F(ListingStoreTest, ListingSettingsRoundTrip) {
    // The values differ from the defaults where the defaults are known here, such as 6 decimals
    // against 3, so a reader that fell back would be noticed. The height 0.75 is exact in binary
    // and in six decimals, which allows the comparison without a tolerance.
    ListingSettings written = {6, nullptr, 0.75, 30, kNamingNumerical, 2, 0, 0};
    KelArrayAlloc(0, sizeof(KelName), 1, &written.param_names);
    for (const kel_wchar* name : {u"DEPTH", u"DIA_2"}) {
        KelName element{};
        wide_copy(element, KEL_NAME_SIZE, name);
        KelArrayObjectAdd(&written.param_names, -1, 1, element);
    }
    listing_settings_write(drawing, &written, 4);

    ListingSettings read_back;
    ASSERT_TRUE(listing_settings_read(drawing, 4, &read_back));
    EXPECT_EQ(read_back.decimals, 6);
    EXPECT_EQ(read_back.label_height, 0.75);
    EXPECT_EQ(read_back.max_rows, 30);
    EXPECT_EQ(read_back.naming, kNamingNumerical);
    EXPECT_EQ(read_back.sort_order, 2);
    int32_t names = 0;
    KelArraySizeGet(read_back.param_names, &names);
    ASSERT_EQ(names, 2);
    EXPECT_EQ(compare_wide_strings(static_cast<KelName*>(read_back.param_names)[0], u"DEPTH"), 0);
    EXPECT_EQ(compare_wide_strings(static_cast<KelName*>(read_back.param_names)[1], u"DIA_2"), 0);

    // The defaults are another set of slots.
    ListingSettings defaults;
    // Number 0 stands for the drawing's defaults, which nobody has written here. The read returns
    // false but still fills in usable settings, and the name array has to be freed in that case
    // too.
    EXPECT_FALSE(listing_settings_read(drawing, 0, &defaults));
    EXPECT_EQ(defaults.decimals, 3);

    KelArrayFree(&written.param_names);
    KelArrayFree(&read_back.param_names);
    KelArrayFree(&defaults.param_names);
}

TEST_F(ListingStoreTest, UnreadableRecordsReadAsAbsent) {
    // Each text has eight numbers. After the first come the view id, the coordinate system id, the
    // item type, the first and last table, and the first and last label. A bad table range makes
    // the whole record absent, while a bad label range leaves it present.
    struct Case {
        const char16_t* text;
        bool present;
    } cases[] = {
        {u"0 2 5 911 1 1 3 4", true},
        {u"0 9 5 911 1 1 3 4", false},           // its view was removed
        {u"0 2 5 911 1 1 3", false},             // seven numbers
        {u"0 2 5 911 1 1 3 99999999999", false},  // past 32 bits
        {u"", false},
        // Table ranges that no Create writes: commands would walk and delete over them.
        {u"0 2 5 911 3 1 3 4", false},            // tables reversed
        {u"0 2 5 911 -1 1 3 4", false},           // tables from below 0
        {u"0 2 5 911 1 2000000000 3 4", false},   // billions of tables
        {u"0 2 5 911 0 1 3 4", true},             // table 0 is a table
        // Label ranges no Create writes leave the listing: the commands leave its labels alone.
        {u"0 2 5 911 1 1 -7 4", true},            // labels from below 0
        {u"0 2 5 911 1 1 1 2000000000", true},    // billions of labels
        {u"0 2 5 911 1 1 0 -1", true},            // no labels
        {u"0 2 5 931 1 1 0 0", true},             // datum points: no labels
        {u"0 2 5 911 1 1 9 4", true},             // labels reversed: none
    };
    KelExtdataClass cls;
    holetable_class_ensure(drawing, &cls);
    // All cases overwrite the same slot of listing 1, so each read sees only its own text. No
    // count is set, because reading a record by number does not need one.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.present);
        slot_text_write(&cls, "L1P", c.text);
        Record r;
        EXPECT_EQ(read(1, &r), c.present ? 1 : 0);
    }
}

TEST_F(ListingStoreTest, SlotTextIsCutToTheCallersBuffer) {
    KelExtdataClass cls;
    holetable_class_ensure(drawing, &cls);
    slot_text_write(&cls, "DSP", u"ABCDEFGH");
    kel_wchar small[5];
    // The size counts characters including the terminator: 5 leaves room for four letters, so
    // ABCDEFGH comes back as ABCD. A cut text still counts as read.
    ASSERT_TRUE(slot_text_read(&cls, "DSP", small, 5));
    EXPECT_EQ(compare_wide_strings(small, u"ABCD"), 0);
}

TEST_F(ListingStoreTest, CountOfAnotherTypeIsNotReadAsAnInteger) {
    KelExtdataClass cls;
    holetable_class_ensure(drawing, &cls);
    // The count is stored as an integer, so a text in its slot is treated like no count: the
    // result is false and the -1 is replaced by 0.
    slot_text_write(&cls, "NL", u"");
    int32_t count = -1;
    EXPECT_FALSE(listing_count_get(drawing, &count));
    EXPECT_EQ(count, 0);
}

// Every slot a command reads, damaged by other software or handed back by a host without its
// terminator: a slot of another type reads as absent, and no read goes past the size reported.
TEST_F(ListingStoreTest, DamagedSlotsReadAsAbsent) {
    enum class Damage { none, as_int, as_double, empty_text, unterminated };
    // Sums up what a command would see as one string, so that three readers with different outputs
    // share one case table. For settings it gives the result, the decimals and the number of
    // names, which shows which of the two slots fell back.
    const auto observe = [this](const char* slot) -> std::string {
        std::string what = slot;
        if (what == "NL") {
            int32_t count = -1;
            return listing_count_get(drawing, &count) ? "count " + std::to_string(count) : "absent";
        }
        if (what == "L1P") {
            Record r;
            return read(1, &r) ? "present, csys " + std::to_string(r.csys) : "absent";
        }
        ListingSettings st;
        int read_all = listing_settings_read(drawing, 1, &st);
        int32_t names = 0;
        KelArraySizeGet(st.param_names, &names);
        KelArrayFree(&st.param_names);
        return std::to_string(read_all) + ", decimals " + std::to_string(st.decimals) + ", names " +
               std::to_string(names);
    };
    // The settings slots are not symmetrical. A numbers slot (L1SN) of the wrong type loses the
    // names as well, although L1SP is intact, whereas an empty text there keeps the default
    // decimals and still reads the names. A wrong type in L1SP leaves the 6 decimals already read
    // but makes the result 0.
    struct Case {
        const char* slot;
        Damage damage;
        std::string expected;
    } cases[] = {
        {"NL", Damage::none, "count 1"},
        {"NL", Damage::as_double, "absent"},
        {"NL", Damage::empty_text, "absent"},
        {"L1SN", Damage::none, "1, decimals 6, names 1"},
        {"L1SN", Damage::as_int, "0, decimals 3, names 0"},
        {"L1SN", Damage::as_double, "0, decimals 3, names 0"},
        {"L1SN", Damage::empty_text, "1, decimals 3, names 1"},
        {"L1SN", Damage::unterminated, "1, decimals 6, names 1"},
        {"L1SP", Damage::as_int, "0, decimals 6, names 0"},
        {"L1SP", Damage::as_double, "0, decimals 6, names 0"},
        {"L1SP", Damage::empty_text, "1, decimals 6, names 0"},
        {"L1P", Damage::none, "present, csys 5"},
        {"L1P", Damage::as_int, "absent"},
        {"L1P", Damage::as_double, "absent"},
        {"L1P", Damage::empty_text, "absent"},
        {"L1P", Damage::unterminated, "present, csys 5"},
    };
    KelExtdataClass cls;
    holetable_class_ensure(drawing, &cls);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slot << " damage " << static_cast<int>(c.damage));
        // Every case starts from sound slots and a terminating host, which undoes the damage of
        // the case before.
        host().extdata_text_terminated = true;
        slot_int_write(&cls, "NL", 1);
        slot_text_write(&cls, "L1SN", u"0 6 0.750000 30 0 2");
        slot_text_write(&cls, "L1SP", u"DEPTH ");
        slot_text_write(&cls, "L1P", u"0 2 5 911 1 1 3 4");
        KelExtdataSlot rec{};
        // The slot is addressed by name, so the write replaces the sound value just stored under
        // that name with one of another type.
        rec.owner = &cls;
        narrow_to_wide(rec.name, KEL_NAME_SIZE, c.slot);
        const int32_t as_int = 7;
        const double as_double = 2.5;
        switch (c.damage) {
            case Damage::as_int:
                KelExtdataSlotWrite(&rec, KEL_EXTDATA_KEY_BY_NAME, KEL_EXTDATA_INT, 0, &as_int);
                break;
            case Damage::as_double:
                KelExtdataSlotWrite(&rec, KEL_EXTDATA_KEY_BY_NAME, KEL_EXTDATA_DOUBLE, 0, &as_double);
                break;
            case Damage::empty_text:
                slot_text_write(&cls, c.slot, u"");
                break;
            case Damage::unterminated:
                // Nothing stored changes here; the host only hands texts back differently. The
                // flag must therefore stay off until observe has run, and the full values are
                // still expected.
                host().extdata_text_terminated = false;
                break;
            case Damage::none:
                break;
        }
        EXPECT_EQ(observe(c.slot), c.expected);
    }
    host().extdata_text_terminated = true;
}

}  // namespace

namespace {

// Stored texts are outside input: a field beyond what Set Up stores takes its default, so that no
// stored value can stretch a cell or a loop.
TEST(StoredTextsTest, SettingsFieldsBeyondTheirRangesTakeTheirDefaults) {
    // After the first number the text holds decimals, label height, maximum rows, naming and sort
    // order. Each field falls back on its own: 10000 rows becomes -1 while its neighbours stay. In
    // the last case all five are out of range and become 3, -1.0, -1, 1 and -1.
    struct Case {
        const char* text;
        int32_t decimals;
        double height;
        int32_t max_rows;
        int32_t naming, sort_order;
    } cases[] = {
        {"0 6 0.750000 30 0 2", 6, 0.75, 30, 0, 2},
        {"0 3 -1.000000 -1 1 -1", 3, -1.0, -1, 1, -1},
        // Set Up takes 0 rows as no maximum and never stores it: a table of no item rows is no limit.
        {"0 3 -1.000000 0 1 -1", 3, -1.0, -1, 1, -1},
        {"0 3 -1.000000 1 1 -1", 3, -1.0, 1, 1, -1},
        {"0 3 -1.000000 10000 1 -1", 3, -1.0, -1, 1, -1},
        {"0 11 1e30 -7 5 9", 3, -1.0, -1, 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The parser starts from the defaults and returns 1 even when it rejects every field, so
        // the result does not tell whether a value was replaced.
        ListingSettings s = kDefaultSettings;
        ASSERT_EQ(settings_text_parse(c.text, &s), 1);
        EXPECT_EQ(s.decimals, c.decimals);
        EXPECT_EQ(s.label_height, c.height);
        EXPECT_EQ(s.max_rows, c.max_rows);
        EXPECT_EQ(s.naming, c.naming);
        EXPECT_EQ(s.sort_order, c.sort_order);
    }
}

// Each name is ended by a blank; a blank that ends no name gives none, so that the tables' columns
// and the names Set Up offers are the same.
TEST(StoredTextsTest, ParameterNamesAreTheNamesBlanksEnd) {
    // In "DEPTH TAP" no blank ends TAP, so only DEPTH counts. Of seven names the first five are
    // kept, which bounds the caller's array, and a name of 40 letters is cut to leave room for its
    // terminator.
    struct Case {
        std::u16string text;
        std::vector<std::u16string> names;
    } cases[] = {
        {u"DEPTH TAP ", {u"DEPTH", u"TAP"}},
        {u"DEPTH TAP", {u"DEPTH"}},
        {u"", {}},
        {u"   ", {}},
        {u" DEPTH  TAP ", {u"DEPTH", u"TAP"}},
        {u"A B C D E F G ", {u"A", u"B", u"C", u"D", u"E"}},
        {std::u16string(40, u'W') + u" ", {std::u16string(KEL_NAME_SIZE - 1, u'W')}},
    };
    for (const auto& c : cases) {
        // Reports the position of the case, worked out from its address, so c has to stay a
        // reference into the array.
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        KelName names[kMaxParamNames];
        const int32_t count = param_names_parse(c.text.c_str(), names);
        // Only the first count entries are turned into strings, each up to its terminator; the
        // rest of the array was never filled.
        std::vector<std::u16string> got(names, names + count);
        EXPECT_EQ(got, c.names);
    }
}

}  // namespace
