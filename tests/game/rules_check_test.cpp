// The engine against the first version's rules: the short form of quillomar-rules-check
// (scripts/rules-check.sh runs the long one).
#include <gtest/gtest.h>

#include "rules_check.h"

namespace {

void Expect(const rules_check::Outcome& o, uint64_t lines) {
    EXPECT_EQ(o.lines, lines);
    EXPECT_EQ(o.differences, 0u);
    for (const std::string& e : o.examples) ADD_FAILURE() << e;
}

TEST(RulesCheck, RandomLinesAnswerAsBefore) {
    Expect(rules_check::CheckRandomLines(30000, 11, 2), 30000);
}

TEST(RulesCheck, EveryThrowOnANewAndAHalfDoneSheet) {
    std::vector<std::vector<int16_t>> all = rules_check::SheetPatterns();
    // The new sheet, and one where the 40 percent rule and the safe rows both matter.
    std::vector<std::vector<int16_t>> some = {all.front(), all[all.size() - 5]};
    Expect(rules_check::CheckEveryThrow(some), 2u * 7776u * 4u * 3u);
}

}  // namespace
