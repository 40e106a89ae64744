#include "api/guard.hpp"
#include "message/model/class_result.hpp"

using namespace VORNSDK;

ZSDKSenderID* ZSDKClass_GetSenderID(ZSDKClass* result) { return HandOver<ZSDKSenderID>(Unwrap(result).senderId); }

const char* ZSDKSenderID_GetSenderID(ZSDKSenderID* sender) { return Unwrap(sender).sender.c_str(); }

int32_t ZSDKSenderID_GetTotalMessages(ZSDKSenderID* sender) { return Unwrap(sender).totals[SenderCount::Messages]; }

int32_t ZSDKSenderID_GetTotalSuspected(ZSDKSenderID* sender) { return Unwrap(sender).totals[SenderCount::Suspected]; }

int32_t ZSDKSenderID_GetTotalSpam(ZSDKSenderID* sender) { return Unwrap(sender).totals[SenderCount::Spam]; }

int32_t ZSDKSenderID_GetTotalBulk(ZSDKSenderID* sender) { return Unwrap(sender).totals[SenderCount::Bulk]; }

int32_t ZSDKSenderID_GetTotalConfirmed(ZSDKSenderID* sender) { return Unwrap(sender).totals[SenderCount::Confirmed]; }

int32_t ZSDKSenderID_GetTotalRecipients(ZSDKSenderID* sender) { return Unwrap(sender).totals[SenderCount::Recipients]; }

int32_t ZSDKSenderID_GetTotalVirus(ZSDKSenderID* sender) { return Unwrap(sender).totals[SenderCount::Virus]; }

int32_t ZSDKSenderID_GetTimer(ZSDKSenderID* sender) { return static_cast<int32_t>(Unwrap(sender).timer); }

int32_t ZSDKSenderID_GetThreshold(ZSDKSenderID* sender) { return Unwrap(sender).threshold; }

int32_t ZSDKSenderID_Close(ZSDKSenderID* sender) { return CloseHandle(sender); }
