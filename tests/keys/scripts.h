// Scripts of keys only for whole-program runs: to the menu, through the player setup and
// through the turns of a person at the game table.
#pragma once

#include <string>

namespace keys_test {

// The intro, then a key on the start screen.
inline std::string ToMenu(int seed) {
    return "seed " + std::to_string(seed) + "\nwait 4000\nkey space\nwait 600\n";
}

// Each character of a name as a key line of its own.
inline std::string KeyLines(const std::string& text) {
    std::string lines;
    for (char c : text) lines += c == ' ' ? "key space\n" : std::string("key ") + c + "\n";
    return lines;
}

// From the menu of a first start (two seats offered, both people) to the table with the
// first seat a person called `name` and the second the computer called `computer`.
inline std::string SetupPersonAndComputer(const std::string& name, const std::string& computer) {
    return "key down\nkey return\nwait 1500\n" + KeyLines(name) +
           "key tab\nkey tab\n" + KeyLines(computer) +
           "key tab\nkey return\nwait 300\n"  // the second seat's toggle: the computer
           "key tab\nkey tab\nkey return\nwait 2500\n";  // Back, Start
}

// From the menu of a first start to the table with one person.
inline std::string SetupOnePerson(const std::string& name) {
    return "key down\nkey return\nwait 1500\n"
           "key shift+tab\nkey shift+tab\nkey return\nwait 1500\n"  // Fewer
           "key tab\nkey tab\n" +
           KeyLines(name) + "key return\nwait 2500\n";
}

// Roll, Stop, the first open combination and Next: a plain turn of a person.
inline std::string PlainTurn() {
    return "key space\nwait 2500\nkey space\nwait 3000\nkey down\nwait 200\nkey return\n"
           "wait 500\nkey space\nwait 500\n";
}

}  // namespace keys_test
