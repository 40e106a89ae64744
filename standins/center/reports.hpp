#pragma once

#include "standins/center/center.hpp"

namespace standin {

// The operations that only tell the Center something. Logged fields, numbers in decimal:
//   Report2Center       "kind", "firstText", "secondText"
//   ReportFalseMessage  "kind", "value", "message"
//   CollectMessage      "senderIp", "mailFrom", "value", "gzippedMessage"; none when the sample has no bytes
//   ReportAVThreat      those of ClassifyMessage, and "detections"
class Reports {
public:
    explicit Reports(Center& center);
};

}  // namespace standin
