#include "settings/category/settings_block.hpp"

#include <array>

namespace VORNSDK {

namespace {

constexpr uint32_t kHashAttachments = 1U << 14;

// The order in the block. Requests and replies each have another.
template <class Category, class Block>
std::array<Category*, 7> InBlockOrder(Block& block) {
    return {&block.subject,     &block.senderIp,   &block.domain, &block.from,
            &block.subjectBody, &block.apxSubject, &block.url};
}

}  // namespace

CSettingsBlock::CSettingsBlock(uint32_t hashMask)
    : subject(FeatureKind::Subject, hashMask),
      senderIp(FeatureKind::SenderIP, hashMask),
      domain(FeatureKind::Domain, hashMask),
      from(FeatureKind::From, hashMask),
      subjectBody(hashMask),
      apxSubject(FeatureKind::ApxSubject, hashMask),
      url(hashMask),
      attachment{.hashed = (hashMask & kHashAttachments) != 0} {}

void CSettingsBlock::Read(QVStream& stream) {
    for (CCategorySettings* category : InBlockOrder<CCategorySettings>(*this)) category->Read(stream);
    subjectPrefixes.Read(stream);
}

void CSettingsBlock::Write(QVStream& stream) const {
    for (const CCategorySettings* category : InBlockOrder<const CCategorySettings>(*this)) category->Write(stream);
    subjectPrefixes.Write(stream);
}

const CCategorySettings& CSettingsBlock::ForKind(FeatureKind kind) const {
    for (const CCategorySettings* category : InBlockOrder<const CCategorySettings>(*this)) {
        if (category->GetKind() == kind) return *category;
    }
    return image;
}

}  // namespace VORNSDK
