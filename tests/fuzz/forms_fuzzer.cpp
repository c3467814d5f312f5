// libFuzzer harness for the reader of "frm.rr": any file gives tables whose rectangles
// lie within the screen's size, and every form can be reset and released.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "runtime/forms.h"
#include "runtime/resources.h"

// Parses the same bytes into the global working and pristine tables, checks the sizes in the
// working one, then initialises each form by its id. The tables outlive the call, so both are
// released at the end and the next input does not inherit them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<unsigned char> copy(data, data + size);
    runtime::ParseFormFile(copy.data(), size, runtime::WorkingForms);
    runtime::ParseFormFile(copy.data(), size, runtime::PristineForms);
    // Each counted form must be backed by a full record in the file.
    fuzz::Check(size_t(runtime::WorkingForms.count) * runtime::FormRecordSize <= size);
    for (int f = 0; f < runtime::WorkingForms.count; ++f) {
        const runtime::Form& form = runtime::WorkingForms.forms[f];
        fuzz::Check(form.width >= 0 && form.width <= 240 && form.height >= 0 && form.height <= 320);
        for (uint16_t o = 0; o < form.objectCount; ++o) {
            const runtime::ObjectRecord* record = form.objects[o].record;
            // An object may have no record, and then there is no size to check.
            if (record == nullptr) continue;
            fuzz::Check(record->width >= 0 && record->width <= 240);
            fuzz::Check(record->height >= 0 && record->height <= 320);
        }
    }
    for (int f = 0; f < runtime::WorkingForms.count; ++f) {
        runtime::Form* form = runtime::InitForm(runtime::WorkingForms.forms[f].id);
        if (form != nullptr) runtime::GetObjectCount(form);
    }
    runtime::ReleaseFormTable(runtime::WorkingForms);
    runtime::ReleaseFormTable(runtime::PristineForms);
    return 0;
}
