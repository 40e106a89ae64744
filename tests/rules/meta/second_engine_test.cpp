#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "rules/meta/meta_rule_compiler.hpp"
#include "tests/rules/registry.hpp"

namespace VORNSDK {
namespace {

using secondengine::MissingNames;
using test::BasicRule;
using test::RegistryOf;

constexpr CSecondEngineInstance::Counting kBoth = {.score = true, .localScore = true};

bool AddMeta(CSecondEngine& engine, const RuleRecord& record, std::string_view expression) {
    MissingNames missing;
    return engine.AddMetaRule(record, expression, missing);
}

TEST(SecondEngine, ListsTheFirstRuleOfEachNameThatScores) {
    const auto engine =
        RegistryOf({BasicRule("b", 1), BasicRule("a", 0, 2), BasicRule("c"), BasicRule("c", 5), BasicRule("", 1)});
    EXPECT_EQ(engine->Rules().GetHitRuleNames(), "a,b,");
}

TEST(SecondEngine, TheFirstHitThatCountsDecidesTheTotals) {
    CSecondEngineInstance hits(RegistryOf({BasicRule("b", 1, 10), BasicRule("a", 2, 20), BasicRule("c", 4, 40)}));
    hits.AddMatch("b", {.score = false, .localScore = false});
    EXPECT_EQ(test::HitNames(hits), "");
    hits.AddMatch("b", {.score = true, .localScore = false});
    for (const char* name : {"b", "a", "a", "unknown"}) hits.AddMatch(name, kBoth);
    EXPECT_EQ(hits.ScoreTotal(), 3);
    EXPECT_EQ(hits.LocalScoreTotal(), 20);
    EXPECT_EQ(test::HitNames(hits), "a,b,");
}

TEST(MetaRule, FollowsItsOwnPrecedence) {
    // T and U hit, F does not.
    const struct {
        const char* expression;
        bool hit;
    } cases[] = {
        {"(T && U)", true},
        {"(T && F)", false},
        {"(F || T)", true},
        {"(T || U && F)", false},
        {"(T || (U && F))", true},
        {"(T - U - T + 1)", false},
        {"(!F + T)", false},
        {"(!T < 0.5)", true},
        {"(!!T)", true},
        {"(T + U > 1)", true},
        {"(T + F > 1)", false},
        {"(F && T < 2)", false},
        {"(T + U < 3x)", true},
        {"(1 0 > 9)", true},
        {"(T) && (F)", true},
        {"(T) # && F", true},
        {"(T &&)", true},
        {"(!)", false},
        {"()", false},
    };
    for (const auto& c : cases) {
        const auto engine = RegistryOf({BasicRule("T"), BasicRule("U"), BasicRule("F")});
        ASSERT_TRUE(AddMeta(*engine, BasicRule("R", 5), c.expression)) << c.expression;
        CSecondEngineInstance hits(engine);
        hits.AddMatch("T", kBoth);
        hits.AddMatch("U", kBoth);
        EXPECT_EQ(hits.EvaluateRule("R"), c.hit) << c.expression;
        EXPECT_EQ(test::HitNames(hits), c.hit ? "R,T,U," : "T,U,") << c.expression;
        EXPECT_EQ(hits.ScoreTotal(), 0);
    }
}

// What a compound set of the Center may hold is weighed by the count of commands before anything is compiled; a count
// below what compiling makes would let a set past its budget.
TEST(MetaRule, ItsCommandsAreCountedBeforeItIsCompiledAndTakeNoMoreRoomThanThey) {
    const struct {
        const char* expression;
        size_t compiled;
        size_t counted;
    } cases[] = {
        {"(T && U)", 3, 3},
        {"(T || (U && !F))", 6, 6},
        {"(1 0 > 9 + T - U)", 7, 7},
        {"(!!T < 0.5)", 5, 5},
        // What stands after the group belongs to no rule, but is counted all the same, the comment sign as a word.
        {"(T) && (F)", 1, 3},
        {"(T) # && F", 1, 4},
    };
    for (const auto& c : cases) {
        const auto engine = RegistryOf({BasicRule("T"), BasicRule("U"), BasicRule("F")});
        ASSERT_TRUE(AddMeta(*engine, BasicRule("R"), c.expression)) << c.expression;
        const secondengine::MetaRuleCommandList& commands = *engine->Rules()[*engine->Rules().Find("R")].commands;
        EXPECT_EQ(commands.size(), c.compiled) << c.expression;
        EXPECT_EQ(commands.capacity(), commands.size()) << c.expression;
        EXPECT_EQ(secondengine::CountCommands(c.expression), c.counted) << c.expression;
    }
}

TEST(MetaRule, FailsWithoutATraceAndNamesWhatIsMissing) {
    const struct {
        const char* expression;
        MissingNames missing;
    } cases[] = {
        {"(X && (A || Y) && Z)", {"X", "Y", "Z"}},
        {"(A > 0)", {"0"}},
        {"(INFO_X || NANO || 0x10)", {"INFO_X", "NANO", "0x10"}},
        {"(A >= 1)", {"=1"}},
        {"(R)", {"R"}},
        {"A && A", {}},
        {"(A & A)", {}},
        {"(A", {}},
        {"(A) S (A) |", {}},
    };
    for (const auto& c : cases) {
        const auto engine = RegistryOf({BasicRule("A")});
        MissingNames missing;
        EXPECT_FALSE(engine->AddMetaRule(BasicRule("R"), c.expression, missing)) << c.expression;
        EXPECT_EQ(missing, c.missing) << c.expression;
        EXPECT_EQ(engine->Rules().size(), 1u) << c.expression;
    }
}

TEST(MetaRule, OnATakenNameChangesOnlyTheValuesAndOnlyWhenItCompiles) {
    const auto engine = RegistryOf({BasicRule("A", 1), BasicRule("B", 2), BasicRule("F")});
    EXPECT_FALSE(AddMeta(*engine, BasicRule("A", 10), "(X)"));
    EXPECT_TRUE(AddMeta(*engine, BasicRule("B", 20), "(F)"));
    CSecondEngineInstance hits(engine);
    hits.AddMatch("A", kBoth);
    hits.AddMatch("B", kBoth);
    EXPECT_TRUE(hits.EvaluateRule("B"));
    EXPECT_EQ(hits.ScoreTotal(), 21);
}

TEST(MetaRule, GivesItsNumberUntilItWasEvaluatedItself) {
    const auto engine = RegistryOf({BasicRule("A")});
    AddMeta(*engine, BasicRule("SUM"), "(A + A)");
    AddMeta(*engine, BasicRule("BIG"), "(SUM > 1.5)");
    CSecondEngineInstance hits(engine);
    hits.AddMatch("A", kBoth);
    EXPECT_TRUE(hits.EvaluateRule("BIG"));
    EXPECT_EQ(test::HitNames(hits), "A,BIG,");
    EXPECT_TRUE(hits.EvaluateRule("SUM"));
    EXPECT_FALSE(hits.EvaluateRule("BIG"));
}

// A meta rule that is still open runs in place, on the stack of the rule that names it: "X -" takes the A below it.
TEST(MetaRule, AnOpenRuleRunsOnTheStackOfTheRuleThatNamesIt) {
    const struct {
        const char* inner;
        const char* outer;
        bool innerFirst;
        bool outerHits;
    } cases[] = {
        {"(X -)", "(A + INNER)", false, false},  // A - X
        {"(X -)", "(A + INNER)", true, true},    // A + 1
        {"(-X)", "(A + INNER)", false, false},   // the same commands
        {"(X +)", "(A > INNER)", false, true},   // A + X, and nothing left for ">"
        {"(X && A)", "(A + INNER)", false, true},
    };
    for (const auto& c : cases) {
        const auto engine = RegistryOf({BasicRule("A"), BasicRule("X")});
        ASSERT_TRUE(AddMeta(*engine, BasicRule("INNER"), c.inner)) << c.inner;
        ASSERT_TRUE(AddMeta(*engine, BasicRule("OUTER"), c.outer)) << c.outer;
        CSecondEngineInstance hits(engine);
        hits.AddMatch("A", kBoth);
        hits.AddMatch("X", kBoth);
        if (c.innerFirst) hits.EvaluateRule("INNER");
        EXPECT_EQ(hits.EvaluateRule("OUTER"), c.outerHits) << c.inner << " in " << c.outer;
    }
}

// Each rule names the one below it twice, and begins with an operator, so that it takes a value of the rule naming it
// and must run in place at every reference: 2^40 runs of the bottom rule. Past the commands that a message may run in
// place, references are computed as rules of their own and kept, as rules that stand alone are.
TEST(MetaRule, RulesThatReachBelowTheirOwnValuesCostLinearTimeHoweverTheyNest) {
    constexpr int kLevels = 40;
    const auto engine = RegistryOf({BasicRule("X")});
    AddMeta(*engine, BasicRule("N0"), "(-X)");
    for (int i = 1; i < kLevels; ++i) {
        const std::string below = "N" + std::to_string(i - 1);
        ASSERT_TRUE(AddMeta(*engine, BasicRule("N" + std::to_string(i)), "(-" + below + " + " + below + ")"));
    }
    const uint64_t commands = engine->Rules().CommandCount();
    ASSERT_EQ(commands, 2 + 4u * (kLevels - 1));
    CSecondEngineInstance hits(engine);
    hits.AddMatch("X", kBoth);
    hits.EvaluateRule("N" + std::to_string(kLevels - 1));
    // Four commands in place for each command of the rules, and 65,536 besides; then each rule once more on its own.
    const uint64_t inPlace = 4 * commands + 65'536;
    EXPECT_GE(hits.MetaCommandsRun(), inPlace);
    EXPECT_LE(hits.MetaCommandsRun(), inPlace + 4 * commands);
}

// A set of thousands of rules that each name one rule ending in an operator, listed after them: that rule takes the
// value of A from every rule that names it, as it does in place, however many they are.
TEST(MetaRule, ManyRulesNamingOneThatReachesBelowItsValuesAllGetTheirInPlaceOutcome) {
    constexpr int kNamers = 3'000;
    const auto engine = RegistryOf({BasicRule("A"), BasicRule("X")});
    std::string any = "X";
    for (int i = 1; i < 30; ++i) any += " || X";
    ASSERT_TRUE(AddMeta(*engine, BasicRule("ANY"), "(" + any + " ||)"));
    for (int i = 0; i < kNamers; ++i) ASSERT_TRUE(AddMeta(*engine, BasicRule("R" + std::to_string(i)), "(A && ANY)"));
    CSecondEngineInstance hits(engine);
    hits.AddMatch("A", kBoth);
    // In place: A || (X || ... || X), and nothing left for "&&".
    for (int i = 0; i < kNamers; ++i) ASSERT_TRUE(hits.EvaluateRule("R" + std::to_string(i))) << i;
    EXPECT_LT(hits.MetaCommandsRun(), 4u * engine->Rules().CommandCount());
}

// A thousand rules each put a number of their own beneath a rule of 100 commands that ends in an operator: in place it
// takes that number, and the rule naming it hits; computed on its own it gives 0, which the naming rule's "&&" then
// meets, and it misses. No run can be taken over from another, so each reference runs those 100 commands in place,
// and one more to look at the runs kept, until the message has run four for each command of the set and 65,536
// besides: 77,936 of the 3,100 commands here, which 772 references take, and 30 fewer or more at three or five.
TEST(MetaRule, RunsInPlaceFourCommandsForEachCommandOfTheSetAndAnAllowance) {
    constexpr int kNamers = 1'000;
    const auto engine = RegistryOf({BasicRule("X")});
    std::string zero = "X";
    for (int i = 1; i < 50; ++i) zero += " + X";
    ASSERT_TRUE(AddMeta(*engine, BasicRule("ZERO"), "(" + zero + " ||)"));
    for (int i = 0; i < kNamers; ++i) {
        ASSERT_TRUE(AddMeta(*engine, BasicRule("R" + std::to_string(i)), "(" + std::to_string(i + 1) + " && ZERO)"));
    }
    const uint64_t commands = engine->Rules().CommandCount();
    ASSERT_EQ(commands, 100u + 3 * kNamers);

    CSecondEngineInstance hits(engine);
    int inPlace = 0;
    for (int i = 0; i < kNamers; ++i) {
        if (!hits.EvaluateRule("R" + std::to_string(i))) continue;
        EXPECT_EQ(inPlace, i) << "a rule after the bound ran in place";
        ++inPlace;
    }
    EXPECT_NEAR(inPlace, (4.0 * commands + 65'536) / 101, 2);
}

TEST(MetaRule, ANumberKeptForTheMessageFollowsTheOutcomesItWasComputedFrom) {
    const auto engine = RegistryOf({BasicRule("A")});
    AddMeta(*engine, BasicRule("SUM"), "(A + A)");
    AddMeta(*engine, BasicRule("MID"), "(SUM + 0.5)");
    AddMeta(*engine, BasicRule("TOP"), "(MID > 2)");
    CSecondEngineInstance hits(engine);
    EXPECT_FALSE(hits.EvaluateRule("TOP"));  // MID is 0.5
    hits.AddMatch("A", kBoth);
    EXPECT_TRUE(hits.EvaluateRule("TOP"));  // MID is 2.5
    EXPECT_TRUE(hits.EvaluateRule("SUM"));
    EXPECT_FALSE(hits.EvaluateRule("TOP"));  // MID is 1.5
    EXPECT_EQ(test::HitNames(hits), "A,SUM,");
}

// Meta rules straight from their commands, all on one stack: an open meta rule that is named runs its commands there.
class PlainMetaRules {
public:
    explicit PlainMetaRules(const secondengine::RuleCollection& rules)
        : rules_(rules), outcomes_(rules.size(), secondengine::Outcome::Open) {}

    void Hit(secondengine::RuleId id) { outcomes_[id] = secondengine::Outcome::Hit; }

    bool Evaluate(secondengine::RuleId id) {
        std::vector<float> values;
        Run(id, values);
        const bool hit = !values.empty() && values.back() != 0;
        outcomes_[id] = hit ? secondengine::Outcome::Hit : secondengine::Outcome::Missed;
        return hit;
    }

private:
    using Kind = secondengine::MetaRuleNode::Kind;

    void Run(secondengine::RuleId id, std::vector<float>& values) {
        for (const secondengine::MetaRuleNode& node : *rules_[id].commands) {
            if (node.kind == Kind::Operand) {
                const bool open = outcomes_[node.operand] == secondengine::Outcome::Open;
                if (open && rules_[node.operand].commands) {
                    Run(node.operand, values);
                } else {
                    values.push_back(outcomes_[node.operand] == secondengine::Outcome::Hit);
                }
            } else if (node.kind == Kind::Constant) {
                values.push_back(node.constant);
            } else if (node.kind == Kind::Not) {
                if (!values.empty()) values.back() = values.back() == 0;
            } else if (values.size() >= 2) {
                const float b = values.back();
                values.pop_back();
                const float a = values.back();
                values.back() = node.kind == Kind::Or        ? (a != 0 || b != 0)
                                : node.kind == Kind::And     ? (a != 0 && b != 0)
                                : node.kind == Kind::Less    ? a < b
                                : node.kind == Kind::Greater ? a > b
                                : node.kind == Kind::Plus    ? a + b
                                                             : a - b;
            }
        }
    }

    const secondengine::RuleCollection& rules_;
    std::vector<secondengine::Outcome> outcomes_;
};

// Rules of every operator over earlier rules, hits and evaluations in a random order, some of them twice. Some
// expressions begin or end with an operator, and so take values of the rule that names them, or leave more than one.
TEST(MetaRule, KeptNumbersGiveWhatComputingAfreshOnOneStackGives) {
    const char* const operators[] = {" && ", " || ", " + ", " - ", " < ", " > "};
    const char* const leaves[] = {"B0", "B1", "B2", "B3", "0.5", "2"};
    std::mt19937 random(7);
    const auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
    int inPlace = 0;  // rounds with a rule that does not stand alone
    for (int round = 0; round < 200; ++round) {
        const auto engine = RegistryOf({BasicRule("B0"), BasicRule("B1"), BasicRule("B2"), BasicRule("B3")});
        std::vector<std::string> metas;
        for (int m = 0; m < 12; ++m) {
            const auto operand = [&] {
                const std::string name = !metas.empty() && pick(3) != 0 ? metas[pick(metas.size())] : leaves[pick(6)];
                return pick(4) == 0 ? "!" + name : name;
            };
            std::string expression = pick(5) == 0 ? operators[pick(6)] + operand() : operand();
            for (size_t more = pick(3); more > 0; --more) expression += operators[pick(6)] + operand();
            if (pick(8) == 0) expression += operators[pick(6)];
            if (AddMeta(*engine, BasicRule("M" + std::to_string(m)), "(" + expression + ")")) {
                metas.push_back("M" + std::to_string(m));
            }
        }
        if (metas.empty()) continue;
        CSecondEngineInstance hits(engine);
        PlainMetaRules plain(engine->Rules());
        for (int step = 0; step < 30; ++step) {
            if (pick(4) == 0) {
                const std::string basic = "B" + std::to_string(pick(4));
                hits.AddMatch(basic, kBoth);
                plain.Hit(*engine->Rules().Find(basic));
            } else {
                const std::string& meta = metas[pick(metas.size())];
                ASSERT_EQ(hits.EvaluateRule(meta), plain.Evaluate(*engine->Rules().Find(meta)))
                    << "round " << round << ", step " << step << ", " << meta;
            }
        }
        ASSERT_LT(hits.MetaCommandsRun(), secondengine::MetaRuleEvaluator::kInPlaceCommandAllowance);
        inPlace += !std::ranges::all_of(
            metas, [&](const std::string& m) { return engine->Rules()[*engine->Rules().Find(m)].standsAlone; });
    }
    EXPECT_GT(inPlace, 50);
}

// What a rule that reaches below its own values left is taken again only where the same values lie beneath it, as
// many of them, and while the outcomes that it read stand: pairs of rules that name it alike, one after the other,
// with a hit between some pairs.
TEST(MetaRule, WhatARuleLeftInPlaceIsTakenAgainOnlyOnTheSameValues) {
    const char* const inners[] = {"(X -)", "(X || ||)", "(!)", "(X ! A)"};
    const char* const outers[] = {"(INNER)",     "(A + INNER)", "(B + INNER)", "(A + B + INNER)", "(A + A + A + INNER)",
                                  "(2 + INNER)", "(INNER + A)", "(A > INNER)"};
    for (const char* inner : inners) {
        const auto engine = RegistryOf({BasicRule("A"), BasicRule("B"), BasicRule("X")});
        ASSERT_TRUE(AddMeta(*engine, BasicRule("INNER"), inner)) << inner;
        std::vector<std::string> names;
        for (int round = 0; round < 3; ++round) {
            for (const char* outer : outers) {
                for (int twice = 0; twice < 2; ++twice) {
                    names.push_back("O" + std::to_string(names.size()));
                    ASSERT_TRUE(AddMeta(*engine, BasicRule(names.back()), outer)) << outer;
                }
            }
        }
        CSecondEngineInstance hits(engine);
        PlainMetaRules plain(engine->Rules());
        const auto hit = [&](const char* name) {
            hits.AddMatch(name, kBoth);
            plain.Hit(*engine->Rules().Find(name));
        };
        hit("A");
        for (size_t i = 0; i < names.size(); ++i) {
            if (i == names.size() / 3) hit("X");
            if (i == 2 * names.size() / 3) hit("B");
            const secondengine::RuleId id = *engine->Rules().Find(names[i]);
            ASSERT_EQ(hits.EvaluateRule(names[i]), plain.Evaluate(id))
                << inner << " in " << outers[(i / 2) % std::size(outers)] << ", " << names[i];
        }
    }
}

// Each rule names the one registered before it, and they are evaluated from the last registered to the first, so that
// every evaluation meets the rules below it still open.
TEST(MetaRule, AChainOfReferencesCostsAboutItsLength) {
    constexpr int kRules = 2'000;
    const auto engine = RegistryOf({BasicRule("X")});
    AddMeta(*engine, BasicRule("M0"), "(X)");
    for (int i = 1; i < kRules; ++i) {
        AddMeta(*engine, BasicRule("M" + std::to_string(i)), "(M" + std::to_string(i - 1) + " && X)");
    }
    CSecondEngineInstance hits(engine);
    hits.AddMatch("X", kBoth);
    for (int i = kRules - 1; i >= 0; --i) ASSERT_TRUE(hits.EvaluateRule("M" + std::to_string(i))) << i;
    // Three commands a rule, each run about once: 6,000 or so. Without the kept numbers, some six million.
    EXPECT_LT(hits.MetaCommandsRun(), 4u * 3 * kRules);
}

// Each rule of a chain names the one before it, and rules above the chain name its top. The rules above and those of
// the chain are evaluated in turn from the bottom up, so that every rule above meets a chain of which one more rule
// has been decided since the last.
TEST(MetaRule, DecidingARuleOfAChainCostsLittleWhenItsNumberWasAlreadyItsOutcome) {
    constexpr int kRules = 2'000;
    const auto name = [](int i) { return "M" + std::to_string(i); };
    const struct {
        const char* shape;
        std::function<std::string(const std::string&)> namesTheOneBefore;
        std::function<bool(int)> chainHits;
        bool topHits;
    } cases[] = {
        {"and", [](const std::string& m) { return "(" + m + " && X)"; }, [](int) { return true; }, true},
        {"twice", [](const std::string& m) { return "(" + m + " || " + m + ")"; }, [](int) { return true; }, true},
        {"not", [](const std::string& m) { return "(!" + m + ")"; }, [](int i) { return i % 2 == 0; }, false},
        {"compare", [](const std::string& m) { return "(" + m + " > 0.5)"; }, [](int) { return true; }, true},
    };
    for (const auto& c : cases) {
        const auto engine = RegistryOf({BasicRule("X")});
        AddMeta(*engine, BasicRule(name(0)), "(X)");
        for (int i = 1; i < kRules; ++i) AddMeta(*engine, BasicRule(name(i)), c.namesTheOneBefore(name(i - 1)));
        for (int i = 0; i < kRules; ++i)
            AddMeta(*engine, BasicRule("T" + std::to_string(i)), "(" + name(kRules - 1) + " && X)");
        CSecondEngineInstance hits(engine);
        hits.AddMatch("X", kBoth);
        for (int i = 0; i < kRules; ++i) {
            ASSERT_EQ(hits.EvaluateRule("T" + std::to_string(i)), c.topHits) << c.shape << i;
            ASSERT_EQ(hits.EvaluateRule(name(i)), c.chainHits(i)) << c.shape << i;
        }
        // At most three commands a rule, each run about twice. Computing the chain again after each decision would
        // take some six million.
        EXPECT_LT(hits.MetaCommandsRun(), 4u * 3 * 2 * kRules) << c.shape;
    }
}

TEST(MetaRuleCompiler, CompilesSeveralLines) {
    secondengine::RuleCollection rules;
    secondengine::MetaRuleCompiler compiler(rules);
    MissingNames missing;
    ASSERT_TRUE(compiler.CompileLine("meta R (1)\nscore R 2.5\naction R Bulk\n# the end\nscore R 9\n", missing));
    EXPECT_EQ(rules[0].score, 2.5);
    EXPECT_EQ(rules[0].action, RuleAction::Bulk);
    for (const char* text : {"score R 1", "score X 1\n", "action R bulk\n", "body R x\n"}) {
        EXPECT_FALSE(compiler.CompileLine(text, missing)) << text;
    }
}

}  // namespace
}  // namespace VORNSDK
