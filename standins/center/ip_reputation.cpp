#include "standins/center/ip_reputation.hpp"

namespace standin {

IpReputation::IpReputation(Center& center) : center_(center) {
    center.Handle(Op::ClassifyIP, [this](Call& call) { Classify(call); });
    center.Handle(Op::ReportIP, [](Call& call) { call.request.fields["report"] = call.in.Text16(); });
}

void IpReputation::Set(const std::string& address, std::string answer) {
    const auto lock = center_.Lock();
    answersByQuery_["X-ZYLO-IP:" + address] = std::move(answer);
}

void IpReputation::Classify(Call& call) const {
    const std::string& query = call.request.fields["query"] = call.in.Text16();
    const auto known = answersByQuery_.find(query);
    call.out.Text16(known != answersByQuery_.end() ? known->second : kUnknown);
}

}  // namespace standin
