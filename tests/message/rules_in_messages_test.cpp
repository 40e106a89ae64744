#include <gmock/gmock.h>

#include "av/av_engine.hpp"
#include "message/classify/message_classifier.hpp"
#include "message/outbound/sender_tracker.hpp"
#include "rules/compound/compile_local_rules.hpp"
#include "rules/fixed/fix_rule_set.hpp"
#include "rules/scanner/data_file.hpp"
#include "rules/store/rule_snapshot.hpp"
#include "standins/center/login.hpp"
#include "standins/center/messages.hpp"
#include "standins/center/scanner_tables.hpp"
#include "standins/common/gzip.hpp"
#include "tests/support/center_link.hpp"
#include "tests/support/mail_builder.hpp"
#include "tests/support/text_stream.hpp"

namespace VORNSDK {
namespace {

using standin::Op;
using test::FilePart;
using test::MailAbout;
using test::TextPart;
using testing::HasSubstr;

// A rule is "name,action,priority,flag bits,score".
class RulesInMessages : public testing::Test {
protected:
    // maxScan counts only in the first call for a scan mode. After that try_emplace keeps the set
    // that is already there and drops the new one.
    void AddFixed(int32_t scanMode, const std::string& pattern, const std::string& rule, int32_t maxScan = 0) {
        auto& set = fixed_.try_emplace(scanMode, std::make_shared<CFixRuleInstanceSettings>(maxScan)).first->second;
        set->ParseRule(pattern + ',' + rule);
    }

    // Each call makes a data file for one literal and loads it at once. The path is the same every
    // time, so the next call overwrites the file.
    void AddScanner(int32_t scanMode, const std::string& literal, const std::string& rule) {
        kwb::CEscapedTokenList actions;
        actions.AddString(rule);
        const std::string path = folder_.Path("scanner");
        rules::ragel::WriteRuleDataFile(path, {"1", std::to_string(scanMode), actions.Text(), ""},
                                        standin::Gzip(standin::BuildScannerTables({literal}).Encode()));
        scanners_.push_back(rules::ragel::LoadInstanceFile(path));
    }

    // Every call puts a new set in place of the old one, so only the last compound rule added
    // takes part, and it belongs to scan mode 1.
    void AddCompound(const std::string& expression, const std::string& rule) {
        compound_[1] = std::make_shared<CCompoundRuleInstanceSettings>();
        compound_[1]->ParseRule(expression + ',' + rule);
    }

    CPtr<CClass> Classify(const std::string& mail, const std::string& keys = "",
                          ClassifyMode mode = ClassifyMode::Full) {
        test::CenterLink link(center, keys);
        // The caches are local to the call, so the same mail classified twice in a test is not
        // answered from an entry of the first run.
        ResultCaches caches({}, link.stats);
        SenderTracker senders(*link.settings, link.broker, link.stats);
        CAVEngine av(link.folder.Path(), link.stats);
        const MessageClassifier classifier({.broker = link.broker,
                                            .stats = link.stats,
                                            .caches = caches,
                                            .senders = senders,
                                            .av = av,
                                            .getSession = [&] { return link.broker.GetSession(); },
                                            .getRules = [&] { return Snapshot(); }});
        message->stream = MakeObject<test::TextStream>(mail);
        return classifier.ClassifyMessage({.message = message.Get(), .mode = mode});
    }

    // Reads the latest classify request, so at least one must have reached the Center. After a run
    // that was settled locally it would show the request of an earlier run.
    std::string Sent(const std::string& field) const {
        return center.Requests(Op::ClassifyMessage).back().fields[field];
    }

    standin::Center center;
    FetchRuleSets fetch;
    const CPtr<CMessage> message = MakeObject<CMessage>();  // used again and again

private:
    // The order matters: the fixed sets are compiled and the basic rules registered before
    // CompileLocalRules gets the registry, since an expression such as (BULK && ODD) names basic
    // rules.
    kwb::CRefCount<const RuleSnapshot> Snapshot() const {
        const auto registry = std::make_shared<CSecondEngine>();
        for (const auto& [mode, set] : fixed_) {
            set->CompileOwnText();
            for (const RuleRecord& rule : set->Rules()) registry->AddBasicRule(rule);
        }
        for (const auto& set : scanners_) {
            for (const RuleRecord& rule : set->Rules()) registry->AddBasicRule(rule);
        }
        RuleReport report;
        CompileLocalRules(compound_, *registry, report);

        const auto snapshot = kwb::MakeRef<RuleSnapshot>();
        snapshot->secondEngine = registry;
        snapshot->scanners = scanners_;
        snapshot->fixed = PublishedSets(fixed_);
        snapshot->compound = PublishedSets(compound_);
        snapshot->fetch = fetch;
        return snapshot;
    }

    const test::TempFolder folder_;
    SetsByScanMode<CFixRuleInstanceSettings> fixed_;
    SetsByScanMode<CCompoundRuleInstanceSettings> compound_;
    std::vector<std::shared_ptr<const rules::ragel::InstanceSettings>> scanners_;
};

// The same words are planted in several modes to tell the views apart. Mode 2 still sees Pi=6C in
// its encoded form. Mode 1 sees the decoded Pills behind a begin marker and keeps its capital, so
// pills misses there but hits in mode 4. F_FILE stays silent although a.txt holds its words.
TEST_F(RulesInMessages, EachScanModeSeesItsOwnViewOfTheMessage) {
    AddScanner(2, "Pi=6C", "RAW,1,0,0,0");
    AddScanner(2, "link.test", "LINK_KEY,1,0,0,0");
    AddScanner(1, "zylo-begin-bodyPills", "BEGINS,1,0,0,0");
    AddScanner(1, "pills", "WRONG_CASE,1,0,0,0");
    AddScanner(4, "pills", "LOWER,1,0,0,0");
    AddScanner(3, "Pi", "NEVER_FED,1,0,0,0");
    AddFixed(2, "quoted-printable", "F_RAW,1,0,0,0");
    AddFixed(1, "forwardedzylo-end-body", "F_ENDS,1,0,0,0");
    AddFixed(4, "in a file", "F_FILE,1,0,0,0");
    fetch = BuildFetchRuleInstanceSettings("x-fetch-rfc822: subject:,SUBJ,,3\r\nx-fetch-html: http://,URL,,4\r\n", 0);

    const auto result = Classify(
        MailAbout("hi", {"Content-Transfer-Encoding: quoted-printable\r\n\r\nPi=6Cls http://LINK.test/ ",
                         FilePart("a.txt", "in a file", "text/plain"), FilePart("a.eml", TextPart("forwarded\n"))}));
    // The names from all rule sets arrive as one sorted list, whatever their scan mode or kind.
    EXPECT_EQ(Sent("rules"), "BEGINS,F_ENDS,F_RAW,LINK_KEY,LOWER,RAW,");
    EXPECT_EQ(Sent("description"), "rng:,0,1,0\nfetch:URL,TElOSw==\nfetch:SUBJ,IGhp\n");
    // The signature groups the names by kind and view instead, and does not sort them within a
    // group: RAW stands before LINK_KEY.
    EXPECT_THAT(result->signature->GetSignature(),
                HasSubstr("x-ruletag: rfc822=RAW;LINK_KEY,txthtml=BEGINS,fixed-rfc822=F_RAW,fixed-txthtml=F_ENDS,"));
}

// The class, name and flags follow the strongest hit, while the scores of all hits are added. For
// "bulky and odd" 2.5 and 1 make 3.5, and BOTH with action 4 beats BULK with action 3, so BULK's
// flag 16 is gone. A score of 11 lifts HEAVY to class 4, unless OK hits as well. VIRUS wins by its
// priority of 2 but leaves BULK's name in place.
TEST_F(RulesInMessages, TheStrongestHitDecidesAndScoresAddUp) {
    AddFixed(1, "bulky", "BULK,3,0,16,2.5");
    AddFixed(1, "odd", "ODD,2,0,0,1");
    AddFixed(1, "trusted", "OK,0,0,0,0");
    AddFixed(1, "heavy", "HEAVY,1,0,0,11");
    AddFixed(1, "virus", "VIRUS,1,2,0,0");
    AddCompound("(BULK && ODD)", "BOTH,4,0,0,0");
    const std::pair<const char*, const char*> cases[] = {
        {"bulky", "re=2.500,recu=0.000,pt=BULK,cl=3,cld=1,fgs=16"},
        {"bulky and odd", "re=3.500,recu=0.000,pt=BOTH,cl=4,cld=1,fgs=0"},
        {"heavy", "re=11.000,recu=0.000,cl=4,cld=1,fgs=0"},
        {"heavy but trusted", "re=11.000,recu=0.000,pt=OK,cl=1,cld=1,fgs=0"},
        {"bulky virus", "re=2.500,recu=0.000,pt=BULK,cl=1,cld=1,fgs=2147483648"},
    };
    for (const auto& [text, refId] : cases) {
        EXPECT_THAT(Classify(TextPart(text))->refId.Text(), testing::EndsWith(refId)) << text;
    }

    // The result's own list leaves out the compound rule BOTH, but the Center is told about it.
    EXPECT_EQ(Classify(TextPart("bulky and odd"), "LocalViewEnabled=1")->rules, "BULK,ODD,");
    EXPECT_EQ(Sent("description") + Sent("rules"), "rng:BOTH,0,4,0\nscore:3.50\nBOTH,BULK,ODD,");
    // With the patterns switched off the same text that was class 3 above stays unknown.
    EXPECT_EQ(Classify(TextPart("bulky"), "ProactivePatternsEnabled=0")->GetClass(), SpamClass::Unknown);
}

TEST_F(RulesInMessages, ShortCircuitSparesTheBodyAndTheCenter) {
    AddScanner(1, "X-Bad", "BAD,4,0,0,0");
    AddFixed(1, "heavy", "HEAVY,2,0,0,11");
    // Makes the message longer than two reads of 4096 bytes, so that bytesRead can show that
    // reading stopped after the first one.
    const std::string filler(10000, 'x');

    const auto byHeader = Classify("X-Bad: 1\r\n" + MailAbout("hi") + filler, "ShortCircuitEnabled=1");
    EXPECT_EQ(byHeader->refId.Text(), "sc,re=0.000,recu=0.000,pt=BAD,cl=4,cld=1,fgs=0");
    EXPECT_EQ(byHeader->signature->bytesRead, 4096u);
    // The score decides, not the rule's own class.
    EXPECT_EQ(Classify(TextPart("heavy"), "ShortCircuitEnabled=1")->refId.Text(),
              "sc,re=11.000,recu=0.000,pt=HEAVY,cl=4,cld=1,fgs=0");
    EXPECT_EQ(center.Count(Op::ClassifyMessage), 0u);
}

TEST_F(RulesInMessages, ModesChooseThePassThatCounts) {
    AddFixed(1, "hello", "HIT,1,0,0,1");
    // With this table an attached program settles a message locally.
    center.Service<standin::Login>().Set("X-ROW-GOOD", "200000000000");
    // Both mails are named variables because the table below holds only references to them.
    const std::string open = MailAbout("hi");
    const std::string settled = MailAbout("hi", {FilePart("a.exe", "MZ")});
    // The score shows which pass the result came from: HIT adds 1, so 0 means that the local
    // verdict stood without the rules. LocalFirst keeps that verdict for the settled mail,
    // LocalThenCenter does so only with the class mask set, and a mode value outside the named
    // ones still runs the rules.
    const struct {
        ClassifyMode mode;
        const char* keys;
        const std::string& mail;
        float score;
    } cases[] = {
        {ClassifyMode::LocalFirst, "", open, 1},
        {ClassifyMode::LocalFirst, "", settled, 0},
        {ClassifyMode::LocalThenCenter, "", settled, 1},
        {ClassifyMode::LocalThenCenter, "ProactivePatternsQueryModeClassMask=2", settled, 0},
        {ClassifyMode::LocalThenCenter, "LocalViewCustomRulesEnabled=1", open, 1},
        {ClassifyMode{9}, "", settled, 1},
    };
    // The difference of the two pointers is the index of the row, which a failure prints. The loop
    // variable must stay a reference for this to work.
    for (const auto& c : cases) EXPECT_EQ(Classify(c.mail, c.keys, c.mode)->score, c.score) << &c - cases;
    // Counts over all six rows together: four of them never ask the Center.
    EXPECT_EQ(center.Count(Op::ClassifyMessage), 2u);
}

TEST_F(RulesInMessages, TheCentersRulesVouchForNonDeliveryReports) {
    auto& login = center.Service<standin::Login>();
    login.SetCategories({.texts = {"Returned:"}});
    login.Set("X-NDR2-Enabled", "1");
    login.Set("X-NDR2-Prefix", "NDR");
    login.Set("X-NDR2-ADD", "add");
    login.Set("X-NDR2-TrueClassID", "1");  // these count from 1
    AddFixed(1, "genuine", "NDR_1,1,0,0,0");
    AddFixed(1, "maybe", "NDRADD_1,1,0,0,0");
    AddFixed(1, "other", "NDR,1,0,0,0");
    AddFixed(1, "heavy", "HEAVY,1,0,0,11");
    // The name of the rule that hits decides about the report. The prefix NDR with the true class
    // 1 gives NDR_1, which makes the message NonSpam. NDRADD_1, with the added part, leaves it
    // Unknown, and NDR without a number gives Bulk.
    const std::pair<const char*, SpamClass> cases[] = {
        {"genuine", SpamClass::NonSpam}, {"maybe", SpamClass::Unknown}, {"other", SpamClass::Bulk}};
    for (const auto& [text, spamClass] : cases) {
        EXPECT_EQ(Classify(MailAbout("Returned: hi", {TextPart(text)}))->GetClass(), spamClass) << text;
    }
    // The score of 11 from heavy ends the run early, yet the hit of NDR_1 must still be taken into
    // account.
    const auto settled =
        Classify(MailAbout("Returned: hi", {TextPart("genuine"), TextPart("heavy")}), "ShortCircuitEnabled=1");
    EXPECT_THAT(settled->refId.Text(), testing::StartsWith("sc,"));
    EXPECT_TRUE(settled->signature->ndr->IsGenuine());
}

// A rule set that reads the first 51,200 bytes of a message reads the piece that crosses them whole. An attached
// message is read in the pieces of its part: those of the host's chunks near the top, a line each deep in a nest.
// Either way a word a few kilobytes behind the limit is not read, as in the message on its own, and one before it is.
TEST_F(RulesInMessages, AnAttachedMessageIsReadInThePiecesOfItsPart) {
    AddFixed(1, "phishing", "PHISH,3,0,0,1", 51'200);
    // A line has 33 bytes, so the word begins at the first multiple of 33 that reaches wordAt: at
    // 30,030 or 58,014 bytes into the body, clearly on either side of the limit of 51,200.
    const auto forward = [](size_t wordAt) {
        std::string text;
        while (text.size() < wordAt) text += "A line of the forwarded report.\r\n";
        return "Subject: fw\r\n\r\n" + text + "phishing\r\n";
    };
    const auto attached = [](const std::string& mail, int depth) {
        std::string part = "Content-Type: text/plain; name=fw.eml\r\n\r\n" + mail;
        // Every level gets a name of its own, n0, n1 and so on, so that the nested multiparts can
        // be told apart.
        for (int level = 0; level < depth; ++level) part = test::Multipart({part}, "n" + std::to_string(level));
        return MailAbout("see", {part});
    };
    const struct {
        size_t wordAt;
        const char* rules;
    } cases[] = {{30'000, "PHISH,"}, {58'000, ""}};
    for (const auto& c : cases) {
        const std::string mail = forward(c.wordAt);
        // The result is not needed, but the call must come first because Sent reads the request
        // that it leaves behind.
        Classify(mail);
        EXPECT_EQ(Sent("rules"), c.rules) << "on its own, " << c.wordAt;
        for (const int depth : {0, 40}) {
            Classify(attached(mail, depth));
            EXPECT_EQ(Sent("rules"), c.rules) << depth << ", " << c.wordAt;
        }
    }
}

TEST_F(RulesInMessages, TheEnvelopeCannotForgeHeaders) {
    // The line break inside the address is removed and the rest stays on the Mail-From line. If it
    // were kept, the block would gain a second header line, From. The envelope's lines follow the
    // mail's own headers.
    message->envelope->mailFrom = "a@x.test\r\nFrom: boss@y.test";
    message->envelope->senderIp = "192.0.2.1";
    EXPECT_EQ(Classify("Subject: hi\n\nbody")->signature->headers.Text(),
              "Subject: hi\nMail-From: a@x.testFrom: boss@y.test\nEnvelope-Sender: 192.0.2.1\n\n");
}

}  // namespace
}  // namespace VORNSDK
