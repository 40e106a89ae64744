#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/object.hpp"
#include "image/image_collector.hpp"
#include "kwb/text/header_block.hpp"
#include "message/signature/attachment_values.hpp"
#include "message/signature/rule_results.hpp"
#include "rules/common/rule_hit.hpp"
#include "settings/settings.hpp"

namespace VORNSDK {

class RuleInstances;

// What is known about a message whose subject shows it to be a non-delivery report.
struct NonDeliveryReport {
    bool prefixMark = false;               // a rule of the family X-NDR2-Prefix hit: the report is genuine
    bool addMark = false;                  // one of a family X-NDR2-ADD hit: it may be
    std::optional<std::string> messageId;  // the host's own domain, when the report quotes a Message-ID from it

    bool IsGenuine() const { return prefixMark || messageId; }
    bool IsForged() const { return !IsGenuine() && !addMark; }
};

// Everything that one pass finds out about a message. Each pass starts with a new one, and it refers to neither the
// message nor the engine, so a result can keep it beyond both. One thread fills it; after that it is only read.
class CMessageSignature : public ZSDKSignature {
public:
    CMessageSignature(CPtr<CSettings> settings, std::unique_ptr<RuleInstances> rules);
    ~CMessageSignature() override;

    const CSettings& Settings() const { return *settings_; }
    RuleInstances& Rules() { return *rules_; }
    const RuleInstances& Rules() const { return *rules_; }
    // The strongest local rule that hit.
    const std::optional<RuleHit>& Verdict() const;

    CFeatureTextSet& Values(FeatureKind kind) { return values_[static_cast<size_t>(kind) - 1]; }
    const CFeatureTextSet& Values(FeatureKind kind) const { return values_[static_cast<size_t>(kind) - 1]; }
    // Adds the values that the Center's settings for that kind derive from a UTF-8 text.
    void AddValue(FeatureKind kind, std::string_view text);

    bool IsEmptyMessage() const { return emptySubject && emptyBody; }
    // There is an attachment that is worth a virus-outbreak query.
    bool HasAttachmentQuery() const { return !attachmentValues.empty(); }

    // The features as "name: value" lines, for the host.
    std::string GetSignature() const;

    // From the header.
    kwb::CHeaderBlock headers{kwb::CHeaderBlock::LineEnd::Detect};  // with lines added for the envelope
    std::vector<std::string> relayAddresses;  // those beyond the sender, nearest first, and last the sender's own
    std::u16string subject;                   // decoded, and without the prefix of a non-delivery report
    bool emptySubject = false;
    std::optional<NonDeliveryReport> ndr;
    uint16_t recipientCount = 0;  // only while outbound tracking counts recipients

    // From the body.
    uint32_t bytesRead = 0;
    bool emptyBody = true;
    std::vector<std::string> fullUrls;
    std::vector<CAttachmentInfo> attachments;  // the first kMaxAttachments
    CCategoryAttachmentValues attachmentValues;
    uint32_t largestAttachmentSize = 0;
    std::vector<kwb::CRefCount<CImageInfo>> images;  // those that were fingerprinted
    ImageState imageState = ImageState::None;

    // From the end of the local analysis, however early that came.
    RuleResults ruleResults;

private:
    static constexpr size_t kFeatureKinds = 8;

    const CPtr<CSettings> settings_;
    const std::unique_ptr<RuleInstances> rules_;
    std::array<CFeatureTextSet, kFeatureKinds> values_;
};

}  // namespace VORNSDK
