#pragma once

#include "settings/common/key_table.hpp"
#include "settings/ext/ext_settings.hpp"

// The steps of CExtSettings::Parse, each defined beside the group that it fills.
namespace VORNSDK {

ClassificationExSettings ReadClassificationEx(const CExtKeys& keys);
AnalysisExSettings ReadAnalysisEx(const CExtKeys& keys);
NdrExSettings ReadNdrEx(const CExtKeys& keys);
OutboundExSettings ReadOutboundEx(const CExtKeys& keys);
IpReputationExSettings ReadIpReputationEx(const CExtKeys& keys);

RulesExSettings ReadRulesEx(const CExtKeys& keys);
LocalViewExSettings ReadLocalViewEx(const CExtKeys& keys);

ImageParameters ReadImageParameters(const CExtKeys& keys);
WebSecExSettings ReadWebSecEx(const CExtKeys& keys);
CAVExSettings ReadAVEx(const CExtKeys& keys);

}  // namespace VORNSDK
