// A soak of random taps on whatever buttons the forms show usable: quick and slow, still
// and with small moves between press and release, pressed and released inside the button.
// Every such tap must select its button exactly once and nothing else. It runs the
// forms' own pen tracking through the real event loop on the virtual clock; selections
// are only counted, so every form keeps its state. Long: it runs only when
// QUILLOMAR_SOAK_TAPS gives the number of taps (scripts/soak-taps.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "game/table_fixture.h"
#include "platform/script.h"
#include "runtime/event_queue.h"
#include "runtime/form_stack.h"
#include "runtime/forms.h"
#include "runtime/shell.h"
#include "screens/application.h"

namespace table_test {
namespace {

std::vector<uint16_t> selected;

bool CountSelections(runtime::Event& event) {
    if (event.kind != runtime::EvControlSelect) return false;
    selected.push_back(event.data.control.controlId);
    return true;
}

// The forms whose buttons the forms' own tracking takes (a button range), as the game
// opens them; the table is opened by a new game.
std::vector<runtime::FormEntry> ButtonForms() {
    std::vector<runtime::FormEntry> out;
    for (const runtime::FormEntry& entry : screens::GameApplication().forms)
        if (entry.firstButton != 0 && entry.formId != 1000) out.push_back(entry);
    return out;
}

class TapSoak : public Table {
protected:
    // Opens a form (or the table) and lets its own pen handling run with selections counted.
    void Open(size_t which) {
        const std::vector<runtime::FormEntry> forms = ButtonForms();
        if (which >= forms.size()) {
            NewGame({{"Ann", false}, {"Bob", false}});
        } else {
            CloseTable();
            const runtime::FormEntry& f = forms[which];
            runtime::Form* form = runtime::OpenForm(f.formId, f.firstButton, f.lastButton,
                                                    f.firstBitmap, f.lastBitmap);
            ASSERT_NE(form, nullptr);
            runtime::ActivateForm(form);
            runtime::DrawForm(f.background);
        }
        runtime::FormLevel* level = runtime::TopFormLevel();
        ASSERT_NE(level, nullptr);
        level->form->handler = runtime::FormSystemHandler;
        level->userHandler = CountSelections;
        runtime::DiscardQueuedEvents();
    }

    // The usable buttons the form tracks.
    std::vector<runtime::ControlRecord*> Buttons() {
        std::vector<runtime::ControlRecord*> out;
        runtime::FormLevel* level = runtime::TopFormLevel();
        for (int i = 0; level && level->buttons && i < level->buttonCount; ++i) {
            runtime::ControlRecord* record = level->buttons[i].record;
            if (record && (record->attributes & runtime::ObjectAttrUsable) && record->width > 4 &&
                record->height > 4)
                out.push_back(record);
        }
        return out;
    }

    // Runs the event loop until the script has played and the queue is idle.
    void Play(const std::string& script, uint32_t length) {
        platform::StartScriptFromText(script.c_str());
        runtime::Form* form = runtime::GetActiveForm();
        const uint32_t start = runtime::Ticks();
        int idle = 0;
        for (int guard = 0; guard < 100000 && idle < 3; ++guard) {
            runtime::Event event = {};
            runtime::GetEvent(event);
            if (form && form->handler) form->handler(event);
            idle = event.kind == runtime::EvNone && runtime::Ticks() - start > length ? idle + 1 : 0;
        }
        platform::StopScript();
    }
};

TEST_F(TapSoak, EveryTapInsideAUsableButtonSelectsItOnce) {
    const char* taps = std::getenv("QUILLOMAR_SOAK_TAPS");
    if (taps == nullptr || std::atoi(taps) <= 0) GTEST_SKIP() << "set QUILLOMAR_SOAK_TAPS";
    const int count = std::atoi(taps);
    const char* seedText = std::getenv("QUILLOMAR_SOAK_SEED");
    const unsigned seed = seedText ? unsigned(std::strtoul(seedText, nullptr, 10)) : 20261218u;
    std::mt19937 random(seed);
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    std::map<std::string, int> kinds;
    int lost = 0, doubled = 0, stray = 0;
    const int formCount = int(ButtonForms().size());
    std::vector<runtime::ControlRecord*> buttons;
    for (int tap = 0; tap < count; ++tap) {
        if (tap % 250 == 0 || buttons.empty()) {
            Open(size_t(pick(0, formCount)));
            buttons = Buttons();
            ASSERT_FALSE(buttons.empty()) << "form " << runtime::GetActiveForm()->id;
        }
        runtime::ControlRecord* button = buttons[size_t(pick(0, int(buttons.size()) - 1))];
        // Inside with a margin, so that small moves stay inside too.
        auto inside = [&](int from, int size) { return pick(from + 2, from + size - 3); };
        const int x = inside(button->x, button->width);
        const int y = inside(button->y, button->height);
        const int style = pick(0, 4);
        std::string script = "down " + std::to_string(x) + " " + std::to_string(y) + "\n";
        uint32_t length = 0;
        const char* kind = "";
        // A second tap right behind the first (a double tap, two boxes in a row).
        runtime::ControlRecord* second = nullptr;
        switch (style) {
            case 4: {
                kind = "two in a row";
                second = buttons[size_t(pick(0, int(buttons.size()) - 1))];
                const int gap = pick(0, 15);
                length = uint32_t(gap + pick(0, 30));
                script += "wait " + std::to_string(pick(0, 20)) + "\nup\nwait " +
                          std::to_string(gap) + "\ndown " +
                          std::to_string(inside(second->x, second->width)) + " " +
                          std::to_string(inside(second->y, second->height)) + "\nwait " +
                          std::to_string(pick(0, 30)) + "\n";
                break;
            }
            case 0:
                kind = "within one fetch";
                break;
            case 1:
                kind = "within one fetch, moving";
                for (int m = 0; m < pick(1, 20); ++m)
                    script += "move " + std::to_string(x + pick(-2, 2)) + " " +
                              std::to_string(y + pick(-2, 2)) + "\n";
                break;
            case 2:
                kind = "held still";
                length = uint32_t(pick(1, 400));
                script += "wait " + std::to_string(length) + "\n";
                break;
            default:
                kind = "held, moving";
                for (int m = pick(1, 60); m > 0; --m) {
                    const int wait = pick(0, 9);
                    length += uint32_t(wait);
                    script += "wait " + std::to_string(wait) + "\nmove " +
                              std::to_string(x + pick(-2, 2)) + " " +
                              std::to_string(y + pick(-2, 2)) + "\n";
                }
                break;
        }
        script += "up\n";
        ++kinds[kind];
        selected.clear();
        Play(script, length);
        std::vector<uint16_t> expected = {button->id};
        if (second) expected.push_back(second->id);
        std::vector<uint16_t> ids = expected;
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        int mine = 0;
        for (uint16_t id : ids) {
            const int times = int(std::count(selected.begin(), selected.end(), id));
            const int wanted = int(std::count(expected.begin(), expected.end(), id));
            lost += times < wanted ? wanted - times : 0;
            doubled += times > wanted ? 1 : 0;
            mine += std::min(times, wanted);
        }
        stray += int(selected.size()) - mine;
        EXPECT_EQ(selected, expected) << "tap " << tap << " (" << kind << ") on " << button->id
                                      << " of form " << runtime::GetActiveForm()->id << " at " << x
                                      << "," << y;
        if (HasFatalFailure()) return;
    }
    std::string summary;
    for (const auto& [kind, n] : kinds) summary += "  " + kind + ": " + std::to_string(n) + "\n";
    std::printf("%d taps (seed %u), %d lost, %d selected twice, %d stray selections\n%s", count,
                seed, lost, doubled, stray, summary.c_str());
}

}  // namespace
}  // namespace table_test
