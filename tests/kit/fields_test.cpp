// Text boxes of form fields: created on first show or hide, focus fallback, text in and out.
#include <gtest/gtest.h>

#include <cstring>

#include "kit/kit.h"
#include "kit/text_box.h"
#include "runtime/form.h"
#include "runtime/forms.h"

namespace {

using runtime::Form;
using runtime::FormObject;
using runtime::ObjectRecord;

// A form of three fields and one control, built by hand.
struct TestForm {
    ObjectRecord records[4]{};
    char texts[4][runtime::TextBufferSize]{};
    FormObject objects[4]{};
    Form form{};

    TestForm() {
        for (int i = 0; i < 4; ++i) {
            records[i].id = static_cast<uint16_t>(1230 + i);
            records[i].x = 40;
            records[i].y = static_cast<int16_t>(60 + 30 * i);
            records[i].width = 100;
            records[i].height = 18;
            records[i].text = texts[i];
            objects[i].kind = i == 3 ? runtime::ObjectKindControl : runtime::ObjectKindField;
            objects[i].record = &records[i];
        }
        std::strcpy(texts[0], "Player 1");
        form.id = 1299;
        form.objectCount = 4;
        form.objectCapacity = 4;
        form.objects = objects;
    }
};

TEST(Fields, ShowHideFocusAndText) {
    TestForm t;
    Form* form = &t.form;

    // never shown: text calls change nothing
    runtime::SetObjectText(&t.records[0], "Zed");
    EXPECT_STREQ(runtime::GetObjectText(&t.records[0]), "Player 1");

    // hiding first creates a hidden box of the field's rectangle, one pixel lower
    runtime::HideField(form, 2);
    kit::TextBox* hiddenFirst = t.records[2].textBox;
    ASSERT_NE(hiddenFirst, nullptr);
    EXPECT_FALSE(hiddenFirst->IsVisible());
    EXPECT_EQ(hiddenFirst->Height(), 17);
    EXPECT_EQ(hiddenFirst->ScreenX(), 40);
    EXPECT_EQ(hiddenFirst->ScreenY(), 120);
    EXPECT_EQ(hiddenFirst->Parent(), kit::GetRootWidget());

    // showing creates visible boxes and sets the usable bit
    runtime::ShowField(form, 0);
    runtime::ShowField(form, 1);
    runtime::ShowField(form, 2);
    ASSERT_NE(t.records[0].textBox, nullptr);
    EXPECT_TRUE(t.records[0].textBox->IsVisible());
    EXPECT_TRUE(t.records[2].textBox->IsVisible());
    EXPECT_EQ(t.records[2].textBox, hiddenFirst);  // the same box, shown
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(t.records[i].attributes & runtime::ObjectAttrUsable);

    // a control gets the usable bit and no box
    runtime::ShowField(form, 3);
    EXPECT_TRUE(t.records[3].attributes & runtime::ObjectAttrUsable);
    EXPECT_EQ(t.records[3].textBox, nullptr);
    runtime::HideField(form, 3);
    EXPECT_EQ(t.records[3].textBox, nullptr);

    // hiding the focused box moves the focus to the first box ShowField made
    t.records[1].textBox->TakeFocus();
    runtime::HideField(form, 1);
    EXPECT_FALSE(t.records[1].textBox->IsVisible());
    EXPECT_TRUE(t.records[0].textBox->HasFocus());
    // hiding a box without the focus leaves the focus alone
    t.records[2].textBox->TakeFocus();
    runtime::HideField(form, 0);
    EXPECT_TRUE(t.records[2].textBox->HasFocus());

    // text through the box: the box keeps seven characters, the buffer gets them
    runtime::SetObjectText(&t.records[2], "Konstantin");
    EXPECT_STREQ(runtime::GetObjectText(&t.records[2]), "Konstan");
    EXPECT_STREQ(t.texts[2], "Konstan");

    // every field hidden; controls untouched
    runtime::ShowField(form, 0);
    runtime::ShowField(form, 1);
    runtime::HideFormFields(form);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(t.records[i].textBox->IsVisible()) << i;
    EXPECT_EQ(t.records[3].textBox, nullptr);
    kit::SetFocus(nullptr);
}

TEST(Fields, RunTimeFieldWithoutBufferGetsOne) {
    TestForm t;
    t.records[1].text = nullptr;  // as AddFieldObject makes them
    runtime::ShowField(&t.form, 1);
    runtime::SetObjectText(&t.records[1], "Eva");
    char* text = runtime::GetObjectText(&t.records[1]);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "Eva");
    runtime::HideFormFields(&t.form);
    delete[] text;
}

}  // namespace
