/*
 * Checks the rules that are decided by facts about a message, such as its headers, sizes, part
 * types, addresses and pieces of text. The first tests parse single records. The others load
 * Center records and local rule lines into an Evaluation, feed its instance directly or through
 * Over, and compare the names of the rules that hit. Hits pile up within one Evaluation, so each
 * case builds its own.
 */
#include <gtest/gtest.h>

#include "rules/eval/eval_rule_instance.hpp"
#include "rules/eval/eval_rule_set.hpp"
#include "tests/rules/registry.hpp"
#include "tests/support/temp_folder.hpp"

namespace VORNSDK {
namespace {

using Texts = std::vector<std::string>;

// One message against one set, whose free-mail domains are free.example and mail.example.
class Evaluation {
public:
    // Those of `lines` that begin with a capital are records of the Center.
    explicit Evaluation(const Texts& lines, int32_t scanMode = 0, std::string_view senderHeaders = "")
        : set_(Load(lines, senderHeaders).at(scanMode)), hits_(test::RegistryOf(set_->Rules())) {}

    // Lets a test call the instance directly, for input other than a header block.
    CEvalRuleInstance* operator->() { return &instance_; }
    std::string Hits() const { return test::HitNames(hits_); }
    std::string Over(const std::string& headers) {
        instance_.ExecuteFromLists(kwb::CHeaderBlock(headers));
        return Hits();
    }

    // Must stay above set_: members are built in the order of their declaration, and the
    // constructor calls Load, which already writes to the report.
    RuleReport report;

private:
    SetsByScanMode<CEvalRuleInstanceSettings> Load(const Texts& lines, std::string_view senderHeaders) {
        const auto freemail = std::make_shared<CFreemailDomains>();
        freemail->Parse("freemail_domains free.example mail.example");
        SetsByScanMode<CEvalRuleInstanceSettings> sets;
        // All five scan modes need a set because local lines are spread over them: body rules, for
        // example, are looked for in mode 1 and header rules in mode 0.
        for (int32_t mode = 0; mode < 5; ++mode)
            sets[mode] = std::make_shared<CEvalRuleInstanceSettings>(freemail, senderHeaders);
        std::string file;
        for (const std::string& line : lines) {
            if (std::isupper(line[0])) {
                sets[0]->ParseRule(line);
            } else {
                file += line + "\r\n";
            }
        }
        // The temporary folder lives until the end of this statement, which is just long enough
        // for the file to be read.
        CEvalRuleInstanceSettings::LoadLocalViewRules(test::TempFolder().Write("rules", file), sets, report);
        // Has to follow the loading, since the black and white lists come from the local file.
        sets[0]->CompileLists();
        return sets;
    }

    // The order of these three is fixed: the hits are made from the rules of the set, and the
    // instance uses both.
    const std::shared_ptr<const CEvalRuleInstanceSettings> set_;
    CSecondEngineInstance hits_;
    CEvalRuleInstance instance_{set_, hits_};
};

// Adds the closing fields: name, action 1, priority 0, flag bits 0 and score 1. The z behind them
// is needed, because a record such as SUBJ_ALL_CAPS is refused when nothing follows the score.
std::string Record(const std::string& handlerFields, const std::string& name = "R") {
    return handlerFields + ',' + name + ",1,0,0,1,z";
}

TEST(EvalRecord, FindsTheClosingFieldsInEveryLayout) {
    // The number of fields before the name depends on the handler, and some records have an extra
    // or empty one, yet all must give the same closing fields. The level is one more than the
    // priority, here 4 for 3. A pattern that cannot compile, such as a lone bracket, does not make
    // the record invalid.
    for (const char* record : {
             "REGEX_HEADER_HANDLER,^spam,x,Subject,R,2,3,7,2.5,z",
             "REGEX_HEADER_HANDLER,abc,,Subject,R,2,3,7,2.5",
             "REGEX_HEADER_HANDLER,(,To\\,Cc,R,2,3,7,2.5,z",
             "REGEX_URI_HANDLER,/c\\.php,d,R,2,3,7,2.5,z",
             "HEADER_EXISTS_HANDLER,To,R,2,3,7,2.5,z",
             "HEADER_EXISTS_HANDLER,,To,R,2,3,7,2.5",
             "MSG_SIZE,>,100,skipped,R,2,3,7,2.5,z",
             "UNHEARD_OF, R ,2,3,7,2.5,",
         }) {
        const auto rule = ParseEvalRecord(record);
        ASSERT_TRUE(rule) << record;
        EXPECT_EQ(std::tie(rule->name, rule->action, rule->priority, rule->level, rule->flagBits, rule->score),
                  std::tuple("R", RuleAction::Suspected, 3, 4, 7u, 2.5f))
            << record;
    }
    // Each of these is too short for its handler: one has no pattern, for instance, and another no
    // score.
    for (const char* record : {"", "SUBJ_ALL_CAPS,R,2,3,7,2.5", "REGEX_URI_HANDLER,R,2,3,7,2.5,z",
                               "REGEX_HEADER_HANDLER,To,R,2,3,7,2.5,z", "HEADER_EXISTS_HANDLER,,To,R,2,3,7"}) {
        EXPECT_FALSE(ParseEvalRecord(record)) << record;
    }
}

// Records of twenty fields and more, as a record that runs on into the next ones becomes: the handler's fields at the
// front and the closing ones at the back, escapes and all.
TEST(EvalRecord, ReadsALongRecordAtBothEnds) {
    std::string manyFields;
    for (int i = 0; i < 20; ++i) manyFields += ",y";
    // The commas of a pattern cut it into fields, which are joined again, so ^x,y,y matches the
    // text x,y,y. An escaped comma stays inside its field, as in the name R,S. An escaped
    // backslash does not protect the comma behind it, so the last record still finds its name R.
    const struct {
        std::string record;
        const char* name;
        const char* firstArgument;
        std::string matching;
    } cases[] = {
        {"REGEX_URI_HANDLER,^x" + manyFields + "\\,,d,R\\,S,2,3,7,2.5,z", "R,S", "", "x" + manyFields + ",,d"},
        {"REGEX_HEADER_HANDLER,^x" + manyFields + "$,To,R,2,3,7,2.5,z", "R", "", "x" + manyFields},
        {"HEADER_EXISTS_HANDLER,To,R,2,3,7,2.5" + manyFields, "R", "To", ""},
        {"MSG_SIZE,>" + manyFields + "\\\\,R,2,3,7,2.5,z", "R", ">", ""},
    };
    for (const auto& c : cases) {
        const auto rule = ParseEvalRecord(c.record);
        ASSERT_TRUE(rule) << c.record;
        EXPECT_EQ(std::tie(rule->name, rule->action, rule->priority, rule->flagBits, rule->score, rule->firstArgument),
                  std::tuple(c.name, RuleAction::Suspected, 3, 7u, 2.5f, c.firstArgument))
            << c.record;
        // An empty text marks the handlers that take no pattern.
        if (!c.matching.empty()) {
            ASSERT_TRUE(rule->pattern) << c.record;
            EXPECT_GT(rule->pattern->Match(c.matching), 0) << c.record;
        }
    }
}

TEST(EvalHandlers, DecideByTheHeader) {
    const struct {
        const char* handlerFields;
        const char* headers;
        bool hits;
    } cases[] = {
        {"SUBJ_ALL_CAPS", "Subject: WIN 100 NOW!\n", true},
        {"SUBJ_ALL_CAPS", "Subject: WIN NOw\n", false},
        {"SUBJ_ALL_CAPS", "Subject: 100\n", false},
        {"SUBJ_ALL_CAPS", "Subject: WIN \xC4\n", false},
        {"MIME_HEADER_CTYPE_ONLY", "To: a\n", true},
        {"HEADER_EXISTS_HANDLER,x-bulk", "X-Bulk:\n", true},
        {"HEADER_EXISTS_HANDLER,X-Bulk", "To: X-Bulk\n", false},
        {"HEADER_EXISTS_HANDLE,X-Bulk", "X-Bulk: 1\n", false},
        {"REGEX_HEADER_HANDLER,^a{1,2},, b\\.$,Subject\\, X-Test", "X-Test: no\nx-test: aa,, b.\n", true},
        {"REGEX_HEADER_HANDLER,b\\.,Subject", "Subject: bx\nTo: b.\n", false},
        {"REGEX_HEADER_HANDLER,^$,Subject", "Subject:\n", false},
        {"REGEX_HEADER_HANDLER,(?m)^To: a$,ALL", "Subject: s\nTo: a\n", true},
        {"REGEX_HEADER_HANDLER,(,ALL", "Subject: (\n", false},
        {"REGEX_HEADER_HANDLER,,ALL", "Subject: s\n", false},
        {"REGEX_URI_HANDLER,s", "Subject: s\n", false},
        {"FREEMAIL_DOMAINS,Reply-To", "Reply-To: A <a@free.example>\n", true},
        {"FREEMAIL_DOMAINS,Reply-To", "From: a@free.example\nReply-To: a@firm.example\n", false},
        {"FREEMAIL_DOMAINSRE,From", "From: a@free.example\n", false},
        {"FREEMAIL_WHITELIST,From", "From: a@free.example\n", false},
        {"FREEMAIL_DIFF_FREEMAILS,From,Reply-To", "From: a@one.example\nReply-To: a@two.example\n", true},
        {"FREEMAIL_DIFF_FREEMAILS,From,Reply-To", "From: a@one.example\nReply-To: b@one.example\n", false},
        {"FREEMAIL_DIFF_FREEMAILS,From,Reply-To", "From: a@one.example\n", false},
        {"FREEMAIL_FROM", "From: a@firm.example\nX-Envelope-From: a@free.example\n", true},
        {"FREEMAIL_FROM", "From: a@free.example\nResent-From: a@firm.example\n", false},
        {"MSG_SIZE,<,10", "To: a\n", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Evaluation({Record(c.handlerFields)}).Over(c.headers), c.hits ? "R," : "")
            << c.handlerFields << " over " << c.headers;
    }
}

TEST(EvalHandlers, CompareEachSizeWithALimitInKiB) {
    // The limit of 10 means 10,240 bytes. The message has one byte more and the text one less,
    // while the largest part is exactly as big and so is neither above nor below. The operator >=
    // and the number +1 are not accepted. 4194304 KiB are 2 to the power of 32 bytes, which wraps
    // to 0 in 32 bits, so the message counts as larger.
    Evaluation evaluation({Record("MSG_SIZE,>,10", "Above"), Record("MSG_TEXT_SIZE,<,10", "Below"),
                           Record("MSG_MAX_PART_SIZE,>,10", "NotAbove"), Record("MSG_MAX_PART_SIZE,<,10", "NotBelow"),
                           Record("MSG_SIZE,>=,1", "BadOperator"), Record("MSG_SIZE,>,+1", "BadNumber"),
                           Record("MSG_SIZE,>,4194304", "Wraps")});
    evaluation->ExecuteMsgSizeRules({.message = 10241, .largestPart = 10240, .text = 10239});
    EXPECT_EQ(evaluation.Hits(), "Above,Below,Wraps,");
}

TEST(EvalHandlers, HtmlOnlyWantsNoOtherTextPart) {
    // A message that starts with an html part hits even if a plain part follows. Inside a
    // multipart the same plain part prevents the hit.
    const std::pair<Texts, const char*> cases[] = {{{"html", "plain"}, "R,"},
                                                   {{"mixed", "html", "mixed"}, "R,"},
                                                   {{"mixed", "html", "plain"}, ""},
                                                   {{"plain", "html"}, ""},
                                                   {{"mixed"}, ""}};
    for (const auto& [subtypes, hits] : cases) {
        // Of two rules for this handler only the first one hits, so NeverRun must not appear.
        Evaluation evaluation({Record("MIME_HTML_ONLY"), Record("MIME_HTML_ONLY", "NeverRun")});
        for (const std::string& subtype : subtypes)
            evaluation->ExecuteContentType(false, subtype == "mixed" ? "multipart" : "text", subtype);
        // The call with true reports the end of the parts. Nothing after it can change the answer.
        evaluation->ExecuteContentType(true, "", "");
        EXPECT_EQ(evaluation.Hits(), hits) << testing::PrintToString(subtypes);
    }
}

TEST(EvalHandlers, AFreemailDomainInTheBodyMustDifferFromAFreemailSender) {
    // The body's domain must be a free-mail domain, and so must a sender's, and the two must
    // differ. In the second row From has the same domain as the body, but Reply-To differs, and
    // that is enough.
    const struct {
        const char* headers;
        const char* bodyDomain;
        const char* hits;
    } cases[] = {
        {"From: a@free.example\n", "mail.example", "R,"},
        {"From: a@mail.example\nReply-To: a@free.example\n", "mail.example", "R,"},
        {"From: a@free.example\n", "free.example", ""},
        {"From: a@free.example\n", "firm.example", ""},
        {"From: a@firm.example\n", "mail.example", ""},
    };
    for (const auto& c : cases) {
        Evaluation evaluation({Record("FREEMAIL_DIFF_FREEMAILS_HEADER_BODY")});
        // The headers go first, because the domain from the body is compared with the senders
        // found in them.
        evaluation->ExecuteFreemailDiffHeaderBody(kwb::CHeaderBlock(c.headers));
        evaluation->ExecuteFreemailDomainBody(c.bodyDomain);
        EXPECT_EQ(evaluation.Hits(), c.hits) << c.headers << c.bodyDomain;
    }
}

TEST(FreemailDomains, AreSplitAtBlanksAndEndAtTheLastOfSeveralMarkers) {
    CFreemailDomains domains;
    domains.Parse("short");
    // Only blanks separate the entries, so b and c with a line break between them are one entry.
    // The last marker closes the list and leaves out tail. A text with a single marker, as in
    // Load, is read to its end.
    domains.Parse("freemail_domains a  b\nc freemail_domains   freemail_domains d freemail_domains tail");
    for (const char* listed : {"a", "b\nc", "d"}) EXPECT_TRUE(domains.IsFreemail(listed)) << listed;
    for (const char* other : {"", "A", "b", "tail", "short"}) EXPECT_FALSE(domains.IsFreemail(other)) << other;
}

TEST(EvalInstance, TheLatestOfEqualHitsIsTheStrongestAndALocalScoreAddsToBothNameSets) {
    // A and B are equal in priority and action, so the strongest is the one that hit last, which
    // is A with the third text. C has the higher action but priority 0, and loses to priority 1.
    Evaluation evaluation({"REGEX_URI_HANDLER,a,A,3,1,0,1,z", "REGEX_URI_HANDLER,b,B,3,1,0,1,z",
                           "REGEX_URI_HANDLER,c,C,4,0,0,1,z", "score B 2"});
    for (const char* text : {"a", "b", "a", "c"}) evaluation->Execute(text);
    EXPECT_EQ(evaluation->Hit()->name, "A");
    EXPECT_EQ(evaluation->MatchedRules(), (RuleNames{"A", "B", "C"}));
    EXPECT_EQ(evaluation->MatchedLocalViewRules(), RuleNames{"B"});
}

TEST(EvalLocalRules, OverlappingExpressionsAllHitAndABadOneIsRefusedAlone) {
    // The rule repeat hits through the double l of pills. The rule nothing could match only an
    // empty text, which is no hit. The second rule called short is refused and the first one stays
    // in force.
    Evaluation evaluation({"body short cheap", "body long cheap pills", "body bad (", "body bad-name pills",
                           "body repeat (l)\\1", "body nothing x*", "body short pills"},
                          1);
    evaluation->Execute("cheap pills");
    EXPECT_EQ(evaluation.Hits(), "long,repeat,short,");
    EXPECT_EQ(evaluation.report.Text(),
              " \nFailed to load body bad (\nFailed to load body bad-name pills\n"
              "The Local rule expression could not be replaced. Ignoring the local rule. body short pills");
}

// "Within N characters" and "within N words" rules compile to tens or hundreds of kilobytes, and are rules all the
// same.
TEST(EvalLocalRules, RulesOfWordsWithinADistanceLoadAndHit) {
    // An empty report shows that none of these was turned away for its size. The options in front
    // of the last expression work only at the very start of a pattern, so nothing may be put
    // before them when it is compiled.
    Evaluation evaluation(
        {"body near (?i)free(?:.|\\n){0,500}money", "body link (?i)<a\\b(?:(?!</a>).){0,500}viagra",
         "body words (?:\\w+\\W+){0,500}unsubscribe", "body unicode (*UTF)(*UCP)(?i)(?:\\w+\\W+){0,1000}prize"},
        1);
    evaluation->Execute("Free, and all the money! <a href=x>viagra</a> Click to unsubscribe: a prize");
    EXPECT_EQ(evaluation.Hits(), "link,near,unicode,words,");
    EXPECT_EQ(evaluation.report.Text(), " ");
}

TEST(EvalLocalRules, SenderListsSearchTheirOwnHeadersUnlessOthersAreConfigured) {
    // By default the black list also searches Sender and the white list does not, so the first
    // message hits only BLACK_FROM. Entries match as parts of the text, without regard to case.
    // Configured headers replace the default ones for both lists, which is why From no longer
    // counts in the last check.
    const Texts lines = {"black_from @spam.example ", "white_from friend@"};
    EXPECT_EQ(Evaluation(lines).Over("Sender: Friend@SPAM.example.org\n"), "BLACK_FROM,");
    EXPECT_EQ(Evaluation(lines).Over("From: friend@spam.example\n"), "BLACK_FROM,WHITE_FROM,");
    EXPECT_EQ(Evaluation(lines, 0, "X-A, X-B").Over("From: a@spam.example\nX-B: friend@a\n"), "WHITE_FROM,");
}

TEST(EvalLocalRules, ReceivedListsHoldNetworksAndRefuseMalformedOnes) {
    const std::string malformed = "white_from_rcvd 1.2.3.4:24 ::ffff:1.2.3.4 1.2.3.0/24 1.2.3.0:0.0.0.255 9.9.9.9";
    const std::pair<const char*, const char*> cases[] = {
        {"10.1.2.3", "BLACK_FROM_RCVD,"},
        {"192.168.1.7", "BLACK_FROM_RCVD,"},
        {"2001:0db8:0000:0000:0000:0000:0000:0001", "BLACK_FROM_RCVD,"},
        {"9.9.9.9", "WHITE_FROM_RCVD,"},
        {"192.168.1.8", ""},
        {"1.2.3.4", ""},
    };
    for (const auto& [address, hits] : cases) {
        Evaluation evaluation({"black_from_rcvd 10.0.0.0:255.0.0.0,192.168.1.7 2001:DB8::1", malformed});
        // The first address is on no list, so a hit shows that the later ones are tried as well.
        evaluation->ExecuteRcvdLists(Texts{"11.1.2.3", address});
        EXPECT_EQ(evaluation.Hits(), hits) << address;
        // For an empty text the first character is the terminating zero, so both checks then
        // expect false.
        EXPECT_EQ(evaluation->IsBlackListed(), hits[0] == 'B');
        EXPECT_EQ(evaluation->IsWhiteListed(), hits[0] == 'W');
        EXPECT_EQ(evaluation.report.Text(), " \nFailed to load " + malformed);
    }
}

TEST(EvalLocalRules, TheSixthUnknownLineEndsTheFile) {
    Texts lines(5, "nonsense");
    // The five lines before and this one make six unknown lines. The rule Before is already loaded
    // and stays, but After is never reached.
    lines.insert(lines.end(), {"header Before To a", "nonsense", "header After To a"});
    Evaluation evaluation(lines);
    EXPECT_EQ(evaluation.Over("To: a\n"), "Before,");
    EXPECT_TRUE(evaluation.report.Text().ends_with("/rules  - wrong file format, stop processing \n"));
}

}  // namespace
}  // namespace VORNSDK
