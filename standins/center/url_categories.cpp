#include "standins/center/url_categories.hpp"

namespace standin {
namespace {

Writer& WriteCategories(Writer& out, const CategoryIds& categories) {
    out.U8(categories.size());
    for (const uint16_t id : categories) out.U16(id);
    return out;
}

}  // namespace

std::string UrlFamily::Encode() const {
    Writer out;
    out.U8(!isUpdate).U16(0).U32(children.size()).U32(rules.size());
    WriteCategories(out, categories).Text16(key).U32(ttlSeconds).U32(version);
    for (const UrlChild& child : children) {
        out.U8(static_cast<uint8_t>(child.change));
        WriteCategories(out, child.categories).Text16(child.subDomain).U16(child.port).Text16(child.path).U32(0);
    }
    for (const UrlPattern& rule : rules) {
        out.U8(static_cast<uint8_t>(rule.change)).U8(rule.type);
        WriteCategories(out, rule.categories).Text16(rule.pattern).Text16(rule.text).U32(0);
    }
    return out.Bytes();
}

UrlCategories::UrlCategories(Center& center) : center_(center) {
    center.Handle(Op::ClassifyUrl, [this](Call& call) { Classify(call); });
}

void UrlCategories::Set(UrlFamily family) {
    const auto lock = center_.Lock();
    UrlFamily& slot = families_[family.key];
    slot = std::move(family);
}

void UrlCategories::Classify(Call& call) const {
    auto& fields = call.request.fields;
    fields["keyDigest"] = call.in.Text16();
    const std::string& key = fields["key"] = call.in.Text16();
    fields["url"] = call.in.Text32();
    fields["heldVersion"] = std::to_string(call.in.U32());
    fields["domainOnly"] = std::to_string(call.in.U8());

    const auto known = families_.find(key);
    call.out.Raw(known != families_.end() ? known->second.Encode() : UrlFamily{.key = key, .categories = {0}}.Encode());
}

}  // namespace standin
