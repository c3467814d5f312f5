// The game table run in this process on form 1000 of the built data, on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "runtime/event.h"

namespace table_test {

struct SeatSetup {
    const char* name;
    bool computer;
};

class Table : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A new game of the given seats (the rest not in the game), opened as after the setup.
    void NewGame(std::initializer_list<SeatSetup> seats, int speed = 8);
    // Reopens the table as the menu's Continue does.
    void Reenter();
    void CloseTable();

    bool Shown(uint16_t id) const;
    // A tap on a shown button: the event its release would queue, then whatever it queued.
    void Press(uint16_t id);
    void TapDie(int position);
    void SetDice(std::initializer_list<uint8_t> faces);
    // Fetches and hands events to the table until the queue is idle.
    void Drain();
    // Idle events (and whatever they queue) until done() or the limit is reached;
    // check sees every control-selected event before the table does.
    bool RunUntil(const std::function<bool()>& done, int limit,
                  const std::function<void(const runtime::Event&)>& check = nullptr);

    // Screen pixels of a rectangle, for comparing what is drawn.
    static std::vector<uint32_t> Pixels(int x, int y, int w, int h);

    // Runs just before the table gets its form-enter event.
    std::function<void()> beforeEnter;

    static std::string dataDir;
};

}  // namespace table_test
