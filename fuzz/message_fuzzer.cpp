/*
 * Takes the input through analysis, the writing of a first request and the computation of a class,
 * all without a network. The settings come from a login reply that is written by hand and read
 * back, and the fetch rules from the same header text. Both are made once and shared by all
 * inputs, while the message, its signature and the analysis are new each time.
 */
#include "fuzz/fuzz_target.hpp"
#include "message/classify/class_computation.hpp"
#include "message/parse/message_analysis.hpp"
#include "message/query/classify_request.hpp"
#include "message/signature/rule_instances.hpp"
#include "wire/primitives.hpp"
#include "wire/protocol_stream.hpp"
#include "wire/resolver_string.hpp"

using namespace VORNSDK;

namespace {

// Serves twice: MakeSettings sends it as the end of the login reply, and MakeRules builds the
// fetch rules from it.
constexpr char kCenterSettings[] =
    "X-EXT-SET-G1: exe,zipin\r\nX-EXT-SET-G2: zip,pdf,zipnr\r\nX-CONTENT-TYPES: a/b=exe,a/m=eml\r\n"
    "X-ReportFullURL: 1\r\nX-FullURLDisassemblies: 0,1,3\r\nX-SDF-Domains: a.b\r\nX-MailPrefix: m\r\n"
    "X-ReplyToPrefixNew: r\r\nX-IPV6SenderIP-Masks: 48\r\nX-NDR2-Enabled: 1\r\nX-NDR2-MsgId-Enabled: 1\r\n"
    "x-fetch-rfc822: id,RAW,,9\r\nx-fetch-html: www,TEXT,'/',20\r\n";

// A login reply under which every kind of value is made.
CPtr<CSettings> MakeSettings() {
    // The fields carry no names, so their order and widths must match what WithCenterSettings
    // reads.
    CProtocolStream reply;
    // The length is explicit because the literal starts with a zero byte: a view made from the
    // pointer alone would be empty.
    const auto wholeText = [&] { WriteRawBytes(reply, std::string_view("\0\1\1\0\0", 5)); };
    for (int kind = 0; kind < 4; ++kind) wholeText();

    WriteRawBytes(reply, std::string(256, '\1') + '|');
    WriteNetUInt16(reply, 1);
    WriteString16(reply, "record");
    for (const int32_t startMinimumAndCount : {1, 0, 8}) WriteNetInt32(reply, startMinimumAndCount);
    WriteList16(reply, std::vector{0, 5, 5, 40}, WriteNetInt32);
    WriteNetInt32(reply, 0);

    for (int kind = 0; kind < 2; ++kind) wholeText();
    WriteNetUInt16(reply, 10);  // links
    WriteList16(reply, std::vector{"ndr"}, WriteOpenString);
    WriteString16(reply, kCenterSettings);
    return CSettings::Create("ServerAddress=center.invalid;OSCounters=0x20;Message-ID=a.b")->WithCenterSettings(reply);
}

kwb::CRefCount<const RuleSnapshot> MakeRules() {
    const auto rules = kwb::MakeRef<RuleSnapshot>();
    rules->fetch = BuildFetchRuleInstanceSettings(kCenterSettings, 0);
    return rules;
}

class ChunkedStream : public IStream {
public:
    ChunkedStream(std::string_view bytes, size_t chunkSize) : bytes_(bytes), chunkSize_(chunkSize) {}

    void Seek(int32_t position) override { position_ = position; }
    int32_t GetSize() override { return static_cast<int32_t>(bytes_.size()); }
    size_t Read(std::span<char> buffer) override {
        // Gives at most chunkSize_ bytes, however large the buffer is, and 0 at the end. A
        // position beyond the end makes copy throw std::out_of_range.
        const size_t count = bytes_.copy(buffer.data(), std::min(buffer.size(), chunkSize_), position_);
        position_ += count;
        return count;
    }

private:
    const std::string_view bytes_;
    const size_t chunkSize_;
    size_t position_ = 0;
};

}  // namespace

// Takes a whole message as far as it goes without a Center. No message may fail.
void Fuzz(std::string_view input) {
    static const CPtr<CSettings> settings = MakeSettings();
    static const kwb::CRefCount<const RuleSnapshot> rules = MakeRules();

    const auto message = MakeObject<CMessage>();
    // An odd size gets the usual chunk size and an even one small chunks of 1 to 23 bytes: 48
    // bytes come in chunks of 3, since 48 % 23 is 2.
    message->stream = MakeObject<ChunkedStream>(input, input.size() % 2 ? kStreamChunkSize : input.size() % 23 + 1);
    // Taken from the input so that the sender varies too; a shorter input is used whole.
    message->envelope->mailFrom = input.substr(0, 20);
    const auto signature =
        MakeObject<CMessageSignature>(settings, std::make_unique<RuleInstances>(rules, *settings, true));
    MessageAnalysis analysis(*message, *signature);
    analysis.ProcessHeaders();
    analysis.ProcessBody();

    // The request is written to a local stream and dropped: it only has to be writable for
    // whatever the analysis left in the signature.
    CProtocolStream request;
    CProtocolRequestOPClassifyMessage(*signature, QueryKind::FirstPass).Write(request);
    ComputeClass({}, *signature, *settings);
    signature->GetSignature();
}
