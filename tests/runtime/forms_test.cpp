/*
 * Exercises the run-time form tables: resetting a form, finding its objects, adding objects and
 * forms, and passing events to the active form. The fixture parses one set of bytes into
 * WorkingForms and PristineForms. A test then changes what InitForm or NewForm returns and checks
 * what a later call restores or keeps. Both tables and the active form are global, so a test that
 * activates a table form clears it before TearDown releases the tables.
 */
#include "runtime/forms.h"

#include <gtest/gtest.h>

#include <cstring>

#include "runtime/frm_bytes.h"
#include "runtime/resources.h"

using namespace runtime;
using namespace testdata;

namespace {

// Two tables from the same bytes, as start-up makes them.
class FormsTest : public ::testing::Test {
protected:
    void Load(const std::vector<FormLayout>& forms) {
        // The bytes die when Load returns, so the tables must hold their own copies of what they
        // need.
        std::string bytes = FormFile(forms);
        ParseFormFile(Bytes(bytes), bytes.size(), WorkingForms);
        ParseFormFile(Bytes(bytes), bytes.size(), PristineForms);
    }
    void SetUp() override {
        // The order matters: 1400 lands at index 0, the two 1300 forms at 1 and 2, and 1000 at 3.
        // The duplicate-id test checks these positions.
        Load({
            {1400,
             0,
             0,
             240,
             320,
             {{1, 1401, 10, 10, 50, 20, 1, 0},
              {1, 1402, 10, 40, 50, 20, 1, 0},
              {0, 1403, 10, 70, 80, 12, 1, 0}}},
            {1300, 0, 0, 240, 320, {{1, 1302, 0, 0, 10, 10, 1, 0}}},
            // The same id twice: the later form is the one used.
            {1300, 5, 5, 100, 100, {{1, 1303, 1, 1, 9, 9, 1, 0}, {1, 1304, 1, 1, 9, 9, 1, 0}}},
            {1000, 0, 0, 240, 320, {{0, 1001, 0, 0, 20, 20, 1, 0}, {1, 65535, 0, 0, 5, 5, 0, 0}}},
        });
    }
    void TearDown() override {
        ReleaseFormTable(WorkingForms);
        ReleaseFormTable(PristineForms);
    }
};

// Accepts EvNone and turns down other kinds, so a dispatch result shows what the handler itself
// returned.
bool CountingHandler(Event& event) {
    return event.kind == EvNone;
}

}  // namespace

TEST_F(FormsTest, InitFormUndoesEverythingARunChanged) {
    Form* form = InitForm(1400);
    ASSERT_NE(form, nullptr);
    form->attributes |= FormAttrDrawn;
    SetObjectUsable(GetObjectRecord(form, 0), 0);
    SetObjectBounds(form, 1, Rect{1, 2, 3, 4});
    ASSERT_NE(AddControlObject(form, 1499, 0, "?", 200, 300, 20, 20), nullptr);  // help button
    // Three objects from the file plus the added one.
    EXPECT_EQ(GetObjectCount(form), 4);

    Form* again = InitForm(1400);
    // The reset works in place, so a pointer taken before it still refers to the same form.
    EXPECT_EQ(again, form);
    EXPECT_FALSE(IsFormDrawn(again));
    EXPECT_EQ(GetObjectCount(again), 3);  // the help button is not there twice
    EXPECT_TRUE(IsObjectUsable(again, 0));
    Rect bounds = GetObjectBounds(again, 1);
    EXPECT_EQ(bounds.x, 10);
    EXPECT_EQ(bounds.y, 40);
    EXPECT_EQ(bounds.width, 50);
    EXPECT_EQ(bounds.height, 20);
    // Index 0 is also the valid index of object 1401, so this alone does not prove the removal;
    // the count of 3 above does.
    EXPECT_EQ(GetObjectIndex(again, 1499), 0);  // gone: "not found" reads as index 0

    // Opening it many times reuses the added object's slot instead of running out.
    for (int run = 0; run < 20; ++run) {
        // A file form has three spare object slots. If the reset did not give the slot back, the
        // fourth run would get null.
        Form* opened = InitForm(1400);
        ASSERT_NE(AddControlObject(opened, 1499, 0, "?", 0, 0, 5, 5), nullptr) << run;
    }
}

TEST_F(FormsTest, DuplicateIdsUseTheLaterFormInBothTables) {
    Form* form = InitForm(1300);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form, &WorkingForms.forms[2]);
    EXPECT_EQ(GetObjectCount(form), 2);
    EXPECT_EQ(GetObjectId(form, 0), 1303);
    SetActiveForm(form);
    // The active form is looked up by id, not by the pointer passed in, and that search stops at
    // the first match. InitForm takes the last match, so the two calls give different records for
    // a repeated id.
    EXPECT_EQ(GetActiveForm(), &WorkingForms.forms[1]);  // the first form with the id
    ClearActiveForm();
}

TEST_F(FormsTest, UnknownIdGivesNone) {
    EXPECT_EQ(InitForm(4242), nullptr);
    // This form lies outside the table, so making it active leads to no table form.
    Form other = {};
    other.id = 4242;
    SetActiveForm(&other);
    EXPECT_EQ(GetActiveForm(), nullptr);
}

TEST_F(FormsTest, ObjectLookups) {
    Form* menu = InitForm(1400);
    Form* table = InitForm(1000);
    EXPECT_EQ(GetObjectIndex(menu, 1402), 1);
    EXPECT_EQ(GetObjectIndex(menu, 0x10000 + 1402), 1);  // only the low 16 bits count
    EXPECT_EQ(GetObjectIndexOfRecord(menu, GetObjectRecord(menu, 2)), 2);
    // A record that belongs to another form gives 65535 here, whereas an unknown id in
    // GetObjectIndex gives 0.
    EXPECT_EQ(GetObjectIndexOfRecord(menu, GetObjectRecord(table, 0)), 65535);
    EXPECT_EQ(GetMaxObjectId(menu), 1403);
    EXPECT_EQ(GetMaxObjectId(table), 1001);  // 65535 is ignored
    EXPECT_EQ(GetObjectKind(menu, 2), ObjectKindField);

    SetActiveForm(menu);
    uint16_t index = 0;
    EXPECT_TRUE(IsActiveObjectUsable(1403, &index));
    EXPECT_EQ(index, 2);
    EXPECT_EQ(GetActiveObjectRecord(1402), GetObjectRecord(menu, 1));
    Rect rect = {};
    GetActiveFormBounds(rect);
    EXPECT_EQ(rect.width, 240);
    ClearActiveForm();
    // With no active form the rectangle must be left as it was, which the sevens make visible.
    Rect untouched{7, 7, 7, 7};
    GetActiveFormBounds(untouched);
    EXPECT_EQ(untouched.x, 7);
}

TEST_F(FormsTest, SetObjectUsableLooksOnlyAtBitZero) {
    ObjectRecord* record = GetObjectRecord(InitForm(1400), 0);
    record->attributes = ObjectAttrUsable | ObjectAttrValue;
    struct Case {
        uint32_t on;
        bool usable;
    };
    // The record is carried from case to case, so the bit really switches: off, on, off, on, on.
    // The value 2 is binary 10 with bit 0 clear, so it means unusable, while 3 and 0xFF have it
    // set.
    for (Case c :
         {Case{0, false}, Case{1, true}, Case{2, false}, Case{3, true}, Case{0xFF, true}}) {
        SetObjectUsable(record, c.on);
        EXPECT_EQ((record->attributes & ObjectAttrUsable) != 0, c.usable) << c.on;
        EXPECT_TRUE(record->attributes & ObjectAttrValue) << "other bits stay";
    }
}

TEST_F(FormsTest, NewFormTakesTheSpareSlotsAndReusesIds) {
    int before = WorkingForms.count;
    Form* alert =
        NewForm(9000, "A rather long title of more than thirty", 10, 20, 200, 100, 9001, 0, 3);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(WorkingForms.count, before + 1);
    // The 39-character title is cut to 29 characters.
    EXPECT_EQ(std::strlen(GetFormTitle(alert)), 29u);
    EXPECT_EQ(alert->defaultResult, 9001);
    EXPECT_EQ(alert->objectCapacity, NewFormObjectCapacity);

    ControlRecord* ok = AddControlObject(alert, 9001, 4, "OK", 5, 6, 50, 20);
    ASSERT_NE(ok, nullptr);
    // Positions are given relative to the form at 10, 20, so 5, 6 is stored as 10 + 5 = 15 and 20
    // + 6 = 26.
    EXPECT_EQ(ok->x, 15);  // made absolute
    EXPECT_EQ(ok->y, 26);
    EXPECT_TRUE(ok->attributes & ObjectAttrUsable);
    EXPECT_STREQ(GetObjectTextBuffer(ok), "OK");
    EXPECT_EQ(GetControlKind(ok), 4u);
    FieldRecord* field = AddFieldObject(alert, 9002, 0, 0, 30, 12);
    ASSERT_NE(field, nullptr);
    // Unlike a control, an added field starts without the usable bit.
    EXPECT_EQ(field->attributes, 0);

    // The same id again: same form, emptied and moved, title kept.
    Form* reused = NewForm(9000, "Other", 0, 0, 100, 50, 1, 1, 0);
    EXPECT_EQ(reused, alert);
    EXPECT_EQ(WorkingForms.count, before + 1);
    EXPECT_EQ(GetObjectCount(reused), 0);
    EXPECT_EQ(reused->width, 100);
    // The second call passed 1, but a reused form keeps its first default result, as it keeps its
    // title.
    EXPECT_EQ(reused->defaultResult, 9001);
    EXPECT_EQ(std::strncmp(GetFormTitle(reused), "A rather", 8), 0);

    // Ten objects fit; the eleventh is refused rather than written past the table.
    for (int i = 0; i < NewFormObjectCapacity; ++i)
        EXPECT_NE(AddControlObject(reused, static_cast<uint16_t>(9100 + i), 0, nullptr, 0, 0, 1, 1),
                  nullptr);
    EXPECT_EQ(AddControlObject(reused, 9199, 0, nullptr, 0, 0, 1, 1), nullptr);
    // Fields and controls share one object table, so a full table refuses both.
    EXPECT_EQ(AddFieldObject(reused, 9198, 0, 0, 1, 1), nullptr);

    // Three spare slots in all.
    EXPECT_NE(NewForm(9100, nullptr, 0, 0, 1, 1, 0, 0, 0), nullptr);
    EXPECT_NE(NewForm(9200, nullptr, 0, 0, 1, 1, 0, 0, 0), nullptr);
    // Ids 9000, 9100 and 9200 hold the three slots; reusing 9000 took no further one.
    EXPECT_EQ(NewForm(9300, nullptr, 0, 0, 1, 1, 0, 0, 0), nullptr);
    EXPECT_EQ(GetFormTitle(InitForm(9100)), nullptr);
}

TEST_F(FormsTest, FileFormsHaveRoomForThreeAddedObjects) {
    Form* form = InitForm(1300);
    for (int i = 0; i < SpareObjectSlots; ++i)
        EXPECT_NE(AddControlObject(form, static_cast<uint16_t>(1310 + i), 0, nullptr, 0, 0, 1, 1),
                  nullptr);
    // Two objects from the file and three added ones fill the table, so the sixth is refused.
    EXPECT_EQ(AddControlObject(form, 1320, 0, nullptr, 0, 0, 1, 1), nullptr);
}

// A run-time object put where a file object stood is undone by the next reset, kind
// and all, so a field is never read through a control's record or the other way.
TEST_F(FormsTest, ResetAfterNewFormOnAFileFormRestoresKinds) {
    // Id 1000 is already in the table, so its form is emptied and reused.
    Form* form = NewForm(1000, nullptr, 0, 0, 240, 320, 0, 0, 0);
    ASSERT_EQ(GetObjectCount(form), 0);
    AddControlObject(form, 77, 9, "x", 0, 0, 5, 5);
    EXPECT_EQ(GetObjectKind(form, 0), ObjectKindControl);
    Form* reset = InitForm(1000);
    EXPECT_EQ(GetObjectKind(reset, 0), ObjectKindField);
    EXPECT_EQ(GetObjectId(reset, 0), 1001);
    // The 9 written by the added control must not survive in the field's record.
    EXPECT_EQ(GetControlKind(GetObjectRecord(reset, 0)), 0u);
}

TEST_F(FormsTest, DispatchNeedsAnActiveFormWithAHandler) {
    Event event = {};
    // Relies on no form being active from an earlier test.
    EXPECT_FALSE(DispatchToActiveForm(event));
    Form* form = InitForm(1400);
    SetActiveForm(form);
    EXPECT_FALSE(DispatchToActiveForm(event));
    SetFormHandler(form, CountingHandler);
    EXPECT_TRUE(DispatchToActiveForm(event));
    event.kind = EvPenDown;
    // The handler does run here; the false is its own answer to EvPenDown.
    EXPECT_FALSE(DispatchToActiveForm(event));
    ClearActiveForm();
}
