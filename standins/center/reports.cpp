#include "standins/center/reports.hpp"

#include "standins/center/messages.hpp"

namespace standin {
namespace {

void ReadReport(Call& call) {
    auto& fields = call.request.fields;
    fields["kind"] = std::to_string(static_cast<int32_t>(call.in.U32()));
    fields["secondText"] = call.in.Text32();
    fields["firstText"] = call.in.Text32();
}

void ReadFalseMessage(Call& call) {
    auto& fields = call.request.fields;
    fields["kind"] = std::to_string(call.in.U8());
    fields["value"] = std::to_string(call.in.U16());
    fields["message"] = call.in.Block();
}

void ReadSample(Call& call) {
    if (call.in.Rest().size() == 1) return;  // only the byte that ends the request
    auto& fields = call.request.fields;
    fields["senderIp"] = call.in.Text16();
    fields["mailFrom"] = call.in.Text16();
    fields["value"] = std::to_string(static_cast<int32_t>(call.in.U32()));
    fields["gzippedMessage"] = call.in.Block();
}

void ReadThreats(Call& call) {
    ReadMessageQuestion(call);
    call.request.fields["detections"] = call.in.Text32();
}

}  // namespace

Reports::Reports(Center& center) {
    center.Handle(Op::Report2Center, ReadReport);
    center.Handle(Op::ReportFalseMessage, ReadFalseMessage);
    center.Handle(Op::CollectMessage, ReadSample);
    center.Handle(Op::ReportAVThreat, ReadThreats);
}

}  // namespace standin
